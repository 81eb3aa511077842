#pragma once

#include <QString>
#include <QTemporaryDir>

namespace testsupport {

// A fresh empty folder under the system's temporary folder, removed with all
// its content when the object goes away.
class TempFolder {
public:
    // Throws std::runtime_error when the folder cannot be made.
    TempFolder();

    // The folder, ending with '/'.
    QString path() const;
    // path() + name.
    QString file(const QString& name) const;

private:
    QTemporaryDir m_dir;
};

}  // namespace testsupport
