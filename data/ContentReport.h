// ContentReport: where the content checks write what they find, one line per problem
// ("error: ..." or "warning: ..."), counting both. Errors are content the game cannot use as
// meant; warnings are content that works but looks unintended. Used by the content validator
// of the data layer and by the program's full check (`voxel-hammer --validate`).
#pragma once

#include <ostream>
#include <string>

class ContentReport {
public:
    explicit ContentReport(std::ostream& out) : _out(out) {}

    void error(const std::string& text) {
        _out << "error: " << text << '\n';
        ++_errors;
    }
    void warning(const std::string& text) {
        _out << "warning: " << text << '\n';
        ++_warnings;
    }
    int errors() const { return _errors; }
    int warnings() const { return _warnings; }
    // The stream the lines go to, for a closing summary.
    std::ostream& out() { return _out; }

private:
    std::ostream& _out;
    int _errors = 0;
    int _warnings = 0;
};
