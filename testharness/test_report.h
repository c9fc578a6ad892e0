#pragma once
// Where the harness's tests report: each line goes to the diagnostic log and becomes the line
// of the test pane, whose window the report opens when none is open.

#include <string_view>

class zzTestReport {
public:
    static void Write(std::string_view theLine);
};
