#include "faults/FaultDatabaseStore.h"

#include <QDir>

#include "online/HttpCaching.h"
#include "system/SafeFileWriter.h"
#include "system/UntrustedFile.h"

namespace qv {

namespace {

// A fetched database is small; anything far bigger is not one.
constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;
// An entity tag is short; a longer file is not ours.
constexpr qint64 kMaxEtagFileBytes = 4096;

}  // namespace

FaultDatabaseStore::FaultDatabaseStore(const QString& folder, QObject* parent)
    : QObject(parent), m_folder(folder), m_database(FaultDatabase::builtIn())
{
}

QString FaultDatabaseStore::filePath() const
{
    return QDir(m_folder).filePath(QString::fromLatin1(kFileName));
}

QString FaultDatabaseStore::etagFilePath() const
{
    return QDir(m_folder).filePath(QString::fromLatin1(kEtagFileName));
}

QByteArray FaultDatabaseStore::etag() const
{
    if (m_builtIn || m_folder.isEmpty()) return QByteArray();
    UntrustedFile file(etagFilePath(), kMaxEtagFileBytes);
    if (file.readAll() != UntrustedFile::Status::Read) return QByteArray();
    const QByteArray tag = file.bytes().trimmed();
    return isEntityTag(tag) ? tag : QByteArray();
}

void FaultDatabaseStore::load()
{
    const FaultDatabase& builtIn = FaultDatabase::builtIn();
    FaultDatabase chosen = builtIn;
    bool chosenBuiltIn = true;
    UntrustedFile file(filePath(), kMaxFileBytes);
    if (!m_folder.isEmpty() && file.readAll() == UntrustedFile::Status::Read) {
        std::optional<FaultDatabase> held = FaultDatabase::fromJson(file.bytes());
        if (held && !(held->date() < builtIn.date())) {
            chosen = std::move(*held);
            chosenBuiltIn = false;
        }
    }
    m_database = std::move(chosen);
    m_builtIn = chosenBuiltIn;
    Q_EMIT databaseChanged();
}

bool FaultDatabaseStore::offer(const QByteArray& json, QString* error, const QByteArray& etag)
{
    auto refuse = [error](const QString& reason) {
        if (error) *error = reason;
        return false;
    };
    QString reason;
    std::optional<FaultDatabase> offered = FaultDatabase::fromJson(json, &reason);
    if (!offered) return refuse(reason);
    if (m_folder.isEmpty()) return refuse(QStringLiteral("no folder to keep the database in"));
    if (!QDir().mkpath(m_folder))
        return refuse(QStringLiteral("cannot create the folder ") + m_folder);
    // The old copy's tag goes first, so that no moment pairs it with the new copy.
    QFile::remove(etagFilePath());
    SafeFileWriter file(filePath());
    if (!file.write(json))
        return refuse(QStringLiteral("cannot write ") + filePath() + QStringLiteral(": ") +
                      file.errorString());
    // Without its tag the copy is fetched whole next time: nothing worse.
    if (isEntityTag(etag)) SafeFileWriter(etagFilePath()).write(etag);
    m_database = std::move(*offered);
    m_builtIn = false;
    Q_EMIT databaseChanged();
    return true;
}

}  // namespace qv
