// Fuzz target of the report document reader: the input is a ".rdf" file, which a user
// may pick from anywhere. A file that reads must save and read again to the same pages;
// one that does not read must say why.

#include "platform/report/ReportFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

QString pathOf(const char* name)
{
    static QTemporaryDir dir;
    return dir.filePath(QString::fromLatin1(name));
}

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "fuzz_rdf: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString input = pathOf("input.rdf");
    {
        QFile f(input);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            fail("cannot write the input");
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    platform::report::Document document;
    QString error;
    if (!platform::report::LoadDocument(document, input, &error)) {
        if (error.isEmpty())
            fail("a refusal without a reason");
        return 0;
    }
    const QString again = pathOf("again.rdf");
    if (!platform::report::SaveDocument(document, again, &error))
        fail("a document that read cannot be saved");
    platform::report::Document reread;
    if (!platform::report::LoadDocument(reread, again, &error))
        fail("a saved document does not read again");
    if (reread.pages.size() != document.pages.size() || reread.contents.size() != document.contents.size())
        fail("a saved document reads again with other pages");
    for (std::size_t p = 0; p < document.pages.size(); ++p)
        if (reread.pages[p].items.size() != document.pages[p].items.size())
            fail("a saved page reads again with other items");
    return 0;
}
