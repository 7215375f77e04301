#pragma once
// The two-column product list (name and code) that the production plan graph's
// printout runs as a subreport and feeds: its caller sets the connection, the
// statement and the two boxes' data fields.

#include "platform/report/Report.h"

namespace printing {

class DsrKalaName : public platform::report::Report {
    Q_OBJECT
public:
    explicit DsrKalaName(QObject* parent = nullptr);
};

}  // namespace printing
