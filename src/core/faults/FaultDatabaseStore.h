#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include "faults/FaultDatabase.h"

namespace qv {

// The fault database the program uses: the copy last fetched from the service, kept
// as faults.json in a folder of its own, or the one built into the program when that
// is newer or there is no good copy.
class FaultDatabaseStore : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kFileName = "faults.json";
    // Beside it: the entity tag the service gave that copy, when it gave one.
    static constexpr const char* kEtagFileName = "faults.json.etag";

    // `folder` is where the fetched copy lives (created when the first copy is kept).
    explicit FaultDatabaseStore(const QString& folder, QObject* parent = nullptr);

    // Reads the held copy again; the newer of it and the built-in database serves.
    // A held file that is refused is left alone and the built-in one serves.
    void load();

    const FaultDatabase& database() const { return m_database; }
    QDate date() const { return m_database.date(); }
    // Whether the database in use is the built-in one.
    bool isBuiltIn() const { return m_builtIn; }
    QString filePath() const;

    // A document fetched from the service: checked whole, then written over the held
    // copy in one step (the old file stays intact should writing fail) and put in use.
    // False, with the reason in `error`, when it is refused or cannot be written; the
    // database in use and the held copy are then unchanged. `etag` is the answer's
    // entity tag, kept beside the copy (an invalid or empty one is not kept).
    bool offer(const QByteArray& json, QString* error = nullptr,
               const QByteArray& etag = QByteArray());
    // The entity tag of the held copy while that copy is in use; empty otherwise
    // (none was given, or the built-in database serves).
    QByteArray etag() const;

Q_SIGNALS:
    // The database in use was replaced (by load() or offer()).
    void databaseChanged();

private:
    QString etagFilePath() const;

    QString m_folder;
    FaultDatabase m_database;
    bool m_builtIn = true;
};

}  // namespace qv
