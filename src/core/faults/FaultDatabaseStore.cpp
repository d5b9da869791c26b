#include "faults/FaultDatabaseStore.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include "online/HttpCaching.h"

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
    QFile file(etagFilePath());
    if (file.size() > kMaxEtagFileBytes || !file.open(QIODevice::ReadOnly)) return QByteArray();
    const QByteArray tag = file.read(kMaxEtagFileBytes).trimmed();
    return isEntityTag(tag) ? tag : QByteArray();
}

void FaultDatabaseStore::load()
{
    const FaultDatabase& builtIn = FaultDatabase::builtIn();
    FaultDatabase chosen = builtIn;
    bool chosenBuiltIn = true;
    QFile file(filePath());
    if (!m_folder.isEmpty() && file.size() <= kMaxFileBytes && file.open(QIODevice::ReadOnly)) {
        std::optional<FaultDatabase> held = FaultDatabase::fromJson(file.readAll());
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
    QSaveFile file(filePath());
    if (!file.open(QIODevice::WriteOnly))
        return refuse(QStringLiteral("cannot write ") + filePath() + QStringLiteral(": ") +
                      file.errorString());
    if (file.write(json) != json.size())
        return refuse(QStringLiteral("cannot write ") + filePath() + QStringLiteral(": ") +
                      file.errorString());
    // The old copy's tag goes first, so that no moment pairs it with the new copy.
    QFile::remove(etagFilePath());
    if (!file.commit())
        return refuse(QStringLiteral("cannot write ") + filePath() + QStringLiteral(": ") +
                      file.errorString());
    if (isEntityTag(etag)) {
        // Without its tag the copy is fetched whole next time: nothing worse.
        QSaveFile tagFile(etagFilePath());
        if (tagFile.open(QIODevice::WriteOnly) && tagFile.write(etag) == etag.size())
            tagFile.commit();
    }
    m_database = std::move(*offered);
    m_builtIn = false;
    Q_EMIT databaseChanged();
    return true;
}

}  // namespace qv
