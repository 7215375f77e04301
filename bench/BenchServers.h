#pragma once
// The demo servers the report benchmarks run on: generated once per run at the
// default scale (BENCH_SCALE=small|default|large chooses another) into a temporary
// directory, with their procedures, and a reporting connection on them.

namespace datalib {
class CConnection;
}

namespace bench {

// Generates and installs the servers on first use; the system object is made too.
datalib::CConnection& ReportingConnection();

}  // namespace bench
