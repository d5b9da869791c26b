/*
 * Shared base for the journal tests. Each test gets its own temporary root, with journals expected
 * in its captures subfolder, and a StillClock whose time changes only when a test sets current.
 * SetUp fails the test at once if the temporary root could not be made. The helpers list .raw
 * files by name, read whole files, and write files after creating their parent folders.
 */
#pragma once

// What the journal tests share: a captures folder of their own and a clock that
// stands still.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "capture/Journal.h"
#include "capture/JournalIndex.h"
#include "system/Clock.h"

namespace qv::test {

class StillClock : public Clock {
public:
    QDateTime now() const override { return current; }
    QDateTime current = QDateTime(QDate(2026, 12, 5), QTime(18, 0, 0));
};

inline const QDateTime kStart(QDate(2026, 12, 5), QTime(7, 30, 0));

class JournalRig : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(root.isValid()); }

    QString folder() const { return root.path() + QStringLiteral("/captures"); }
    QString pathOf(const QString& name) const { return folder() + QLatin1Char('/') + name; }

    QStringList journalFiles() const
    {
        return QDir(folder()).entryList(QStringList{QStringLiteral("*.raw")}, QDir::Files,
                                        QDir::Name);
    }

    // Returns an empty array when the file cannot be opened, so a missing file reads the same as
    // an empty one.
    static QByteArray contentsOf(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) return QByteArray();
        return file.readAll();
    }

    static bool writeFile(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
               file.write(bytes) == bytes.size();
    }

    QTemporaryDir root;
    StillClock clock;
};

}  // namespace qv::test
