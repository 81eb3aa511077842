/*
 * Rethrows the exception in flight to sort it by type; Failure is caught before std::exception,
 * from which it derives.
 */
#include "platform/Failure.h"

using namespace Qt::StringLiterals;

namespace platform {

QString currentFailureMessage()
{
    try {
        throw;
    } catch (const Failure& failure) {
        return failure.message();
    } catch (const std::exception& failure) {
        return QString::fromLocal8Bit(failure.what());
    } catch (...) {
        return u"неизвестная ошибка"_s;
    }
}

}  // namespace platform
