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
        _out << "error: " << _where << text << '\n';
        ++_errors;
    }
    void warning(const std::string& text) {
        _out << "warning: " << _where << text << '\n';
        ++_warnings;
    }
    int errors() const { return _errors; }
    int warnings() const { return _warnings; }
    // The stream the lines go to, for a closing summary.
    std::ostream& out() { return _out; }

    // Puts "<where>: " in front of every line written while it lives: the file the lines are about.
    class Scope {
    public:
        Scope(ContentReport& report, const std::string& where) : _report(report), _previous(report._where) {
            _report._where = where.empty() ? std::string() : where + ": ";
        }
        ~Scope() { _report._where = _previous; }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        ContentReport& _report;
        std::string _previous;
    };

private:
    std::ostream& _out;
    std::string _where;
    int _errors = 0;
    int _warnings = 0;
};
