#include "app/Startup.h"
#include "shell/mdiMain.h"

int main(int argc, char** argv)
{
    return app::RunApplication(argc, argv, [] { return std::make_unique<shell::mdiMain>(); });
}
