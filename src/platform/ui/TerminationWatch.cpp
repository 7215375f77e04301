#include "platform/ui/TerminationWatch.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <stdexcept>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform::ui {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

// Written by the handler, read on the event loop: the handler may only do what is
// safe inside a signal.
int pipeEnds[2] = {-1, -1};
volatile std::sig_atomic_t pending = 0;
struct sigaction previous[std::size(kSignals)];

void onSignal(int number)
{
    if (pending) {
        // Still not handled: the program is stuck, so the signal does what it would
        // have done without us.
        std::signal(number, SIG_DFL);
        std::raise(number);
        return;
    }
    pending = 1;
    const unsigned char byte = static_cast<unsigned char>(number);
    const int saved = errno;
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[0], &byte, 1);
    errno = saved;
}

}  // namespace

TerminationWatch::TerminationWatch(QObject* parent) : QObject(parent)
{
    if (pipeEnds[0] >= 0)
        throw std::logic_error("only one termination watch at a time");
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pipeEnds) != 0)
        throw std::runtime_error("the termination watch has no socket pair");
    pending = 0;
    notifier_ = new QSocketNotifier(pipeEnds[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { readSignal(); });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size(kSignals); ++i)
        sigaction(kSignals[i], &action, &previous[i]);
}

TerminationWatch::~TerminationWatch()
{
    for (size_t i = 0; i < std::size(kSignals); ++i)
        sigaction(kSignals[i], &previous[i], nullptr);
    delete notifier_;
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    pipeEnds[0] = pipeEnds[1] = -1;
}

void TerminationWatch::readSignal()
{
    unsigned char byte = 0;
    while (::read(pipeEnds[1], &byte, 1) == 1) {
        emit requested(int(byte));
        // Handled: a later signal is a new request, not a stuck program.
        pending = 0;
    }
}

}  // namespace platform::ui
