#pragma once

#include <string>

namespace platform {

// While an object of this class lives, the calling thread writes and reads
// numbers with the C library the C way ('.' as the decimal point, no grouping),
// whatever locale the process runs under (a Russian one writes "1,5"). Other
// threads and the other parts of the locale (texts, error messages) are left as
// they are. For libraries that print numbers into file formats with printf.
class CNumericScope {
public:
    CNumericScope();
    ~CNumericScope();
    CNumericScope(const CNumericScope&) = delete;
    CNumericScope& operator=(const CNumericScope&) = delete;

private:
    // POSIX: the thread's locale before, and the one in force meanwhile.
    void* m_previous = nullptr;
    void* m_numeric = nullptr;
    // Windows: the thread's locale setting and numeric category before.
    int m_perThreadBefore = 0;
    std::string m_numericBefore;
};

}  // namespace platform
