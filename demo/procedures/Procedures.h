#pragma once
// The server side of the demo databases: the stored procedures and scalar functions
// that the program calls on the security, common and reporting databases.

namespace db::embedded {
class EmbeddedServer;
}

namespace demo {

void registerProcedures(db::embedded::EmbeddedServer& server);

}  // namespace demo
