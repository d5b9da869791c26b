#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

namespace qv {

// What a report for the customer says about one capture, already in the user's
// language: filled from the capture, its boots and the events found in each.
struct CustomerReport {
    struct Event {
        QString heading;          // the event's name and count, as the panel shows them
        QStringList parts;        // probable parts, most likely first
        QStringList rails;        // rails to measure
        QStringList excerpt;      // the lines that raised it (the first few)
        QVector<double> firedAt;  // seconds from the capture's first byte
    };
    struct Boot {
        double startSeconds = 0;  // from the capture's first byte
        double lengthSeconds = 0;
        QString endedBy;  // the event that ended it, empty when none did
        QVector<Event> events;
    };

    QDateTime captureStart;
    QString port;
    QString model;
    qint64 bytes = 0;
    QVector<Boot> boots;
    std::optional<double> medianRestartSeconds;  // with two boots or more
    QString databaseName;
    QDate databaseDate;
};

// The report's own words in the user's language. `boot` holds %1 for the
// boot's number; `restartsEvery` holds %1 for the interval.
struct CustomerReportWords {
    QString title;
    QString captureStart;
    QString port;
    QString model;
    QString size;
    QString bytes;
    QString boots;
    QString boot;
    QString start;
    QString length;
    QString endedBy;
    QString restartsEvery;
    QString noEvents;
    QString parts;
    QString rails;
    QString excerpt;
    QString database;
};

// The report as one HTML page that needs nothing else: styles inline, the
// timeline an inline SVG, every text from the capture escaped. `languageTag` is
// the page's lang attribute ("pt-BR", "en", "es").
QString customerReportHtml(const CustomerReport& report, const CustomerReportWords& words,
                           const QString& languageTag);

// The timeline alone, as the report draws it: each boot a bar as long as it
// lasted, a mark where each event fired.
QString customerReportTimelineSvg(const CustomerReport& report, int width, int height);

// "+S.mmm" for a time in seconds.
QString reportSeconds(double seconds);

}  // namespace qv
