#include "platform/CNumericScope.h"

#include <QtGlobal>

#include <clocale>

namespace platform {

#ifdef Q_OS_WIN

// Windows: the thread gets a locale of its own with the C numeric category.
CNumericScope::CNumericScope()
{
    m_perThreadBefore = _configthreadlocale(_ENABLE_PER_THREAD_LOCALE);
    if (const char* current = std::setlocale(LC_NUMERIC, nullptr))
        m_numericBefore = current;
    std::setlocale(LC_NUMERIC, "C");
}

CNumericScope::~CNumericScope()
{
    if (!m_numericBefore.empty())
        std::setlocale(LC_NUMERIC, m_numericBefore.c_str());
    _configthreadlocale(m_perThreadBefore);
}

#else

// POSIX: a copy of the thread's locale with the C numeric category, made the
// thread's own with uselocale() and dropped again at the end.
CNumericScope::CNumericScope()
{
    const locale_t copy = duplocale(uselocale(static_cast<locale_t>(nullptr)));
    if (copy == static_cast<locale_t>(nullptr))
        return;
    const locale_t numeric = newlocale(LC_NUMERIC_MASK, "C", copy);
    if (numeric == static_cast<locale_t>(nullptr)) {
        freelocale(copy);
        return;
    }
    m_numeric = numeric;
    m_previous = uselocale(numeric);
}

CNumericScope::~CNumericScope()
{
    if (m_numeric == nullptr)
        return;
    uselocale(static_cast<locale_t>(m_previous));
    freelocale(static_cast<locale_t>(m_numeric));
}

#endif

}  // namespace platform
