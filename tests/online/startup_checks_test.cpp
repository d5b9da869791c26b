// The start-up checks against the real reference service: the internet probe, the
// status check with every branch of its decision, the notice texts and the start-up
// order that ends before the main window.

#include <gtest/gtest.h>

#include <QTest>
#include <memory>

#include "ServiceFixture.h"
#include "main/MainWindow.h"
#include "main/Startup.h"
#include "online/StartupChecks.h"

namespace qv {
namespace {

// These are the log lines the service writes for each request the checks send. Cases compare them,
// in order, with the service's request log.
const QString kGetStatus = QStringLiteral("GET /status?version=2.0&app=qv");
// The POST fallback sends the same version and app as a form-encoded body.
const QString kPostStatus = QStringLiteral(
    "POST /status-post Content-type: application/x-www-form-urlencoded body: version=2.0&app=qv");
const QString kGetUpdate = QStringLiteral("GET /texts/update");
const QString kGetMaintenance = QStringLiteral("GET /texts/maintenance");
const QString kGetProbe = QStringLiteral("GET /probe");

// These pages come from the status answer. The notice boxes end with them, and the fake shell
// records them when they are opened.
const QString kUpdatePage = QStringLiteral("https://u.example.test/get");
const QString kMaintenancePage = QStringLiteral("https://m.example.test/status");

// The service's notice texts; one blank follows each opening tag.
const QByteArray kUpdateTexts =
    "[BR] Baixe a versão 2.1.[/BR]\r\n[EN] Get version 2.1.[/EN]\r\n[ES] Descargue la 2.1.[/ES]";
// These tags come in a different order from the update texts, so a text is found by its language
// tag and not by its position.
const QByteArray kMaintenanceTexts =
    "[EN] Back at 2 pm.[/EN][BR] Volta às 14h.[/BR][ES] Vuelve a las 14h.[/ES]";

// The catalogue's own texts that the notices are built from.
const QString kMaintenancePt = QStringLiteral(
    "Estamos realizando manutenção no servidor, em breve o sistema estará disponível novamente.");
const QString kMaintenanceEn = QStringLiteral(
    "We are performing maintenance on the server, soon the system will be available again.");
// The mandatory text holds its own line break and two blanks, and the boxes compare against it
// character for character.
const QString kMandatoryPt =
    QStringLiteral("Atualização obrigatória para continuar\r\n  utilizando o aplicativo");
const QString kMandatoryEs =
    QStringLiteral("Actualización obligatoria para seguir usando la aplicación");
const QString kOptionalPt = QStringLiteral("Nova atualização disponível. Deseja atualizar agora?");

// Wraps a status word in every tag the check reads: the word, the update page, the maintenance
// page, the date, and server day 9, all inside an HTML page.
QByteArray fullStatus(const QByteArray& word)
{
    return "<html><body>[i]" + word + "[/i][pg_u]" + kUpdatePage.toUtf8() + "[/pg_u][pg_m]" +
           kMaintenancePage.toUtf8() + "[/pg_m][dt]2026-12-09[/dt][dia]9[/dia]</body></html>";
}

// The box a catalogue message shows, as the catalogue itself shows it.
test::ShownBox catalogueBox(const char* key, int language)
{
    // A fresh fake program with the given language shows a single catalogue message. Expectations
    // therefore follow the catalogue instead of copying its texts. If no box was shown, value(0)
    // gives a default box.
    test::FakeProgram fake;
    fake.state().languageId = static_cast<std::uint8_t>(language);
    fake.program.ShowCatalogMessage(QString::fromLatin1(key));
    return fake.outside.dialogs.boxes.value(0);
}

void expectBoxes(const QList<test::ShownBox>& shown, const QList<test::ShownBox>& expected)
{
    // The counts must match first. Then each box's text, style and title are compared, in order.
    ASSERT_EQ(shown.size(), expected.size());
    for (qsizetype i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i].text, expected[i].text) << "box " << i;
        EXPECT_EQ(shown[i].style, expected[i].style) << "box " << i;
        EXPECT_EQ(shown[i].title, expected[i].title) << "box " << i;
    }
}

std::optional<bool> probe(Program& program)
{
    // Runs ProbeInternet through test::checkNow and returns the outcome it reports to the done
    // callback.
    return test::checkNow([&](QObject* context, CheckDone done) {
        ProbeInternet(program, context, std::move(done));
    });
}

std::optional<bool> checkService(Program& program)
{
    return test::checkNow(
        [&](QObject* context, CheckDone done) { CheckService(program, context, std::move(done)); });
}

// The text as LoadServerTexts reports it, waiting for its end.
std::optional<QString> serverText(Program& program, int number)
{
    // The outer optional records whether the callback ran at all. The inner one is the text, or
    // nullopt when there is none.
    std::optional<std::optional<QString>> reported;
    // The context object lives through the whole wait, so the callback can still arrive.
    QObject context;
    LoadServerTexts(program, number, &context,
                    [&](std::optional<QString> text) { reported = std::move(text); });
    // The wait lasts up to 60000 ms. If nothing is reported, the expectation fails and value_or
    // gives nullopt.
    EXPECT_TRUE(QTest::qWaitFor([&] { return reported.has_value(); }, 60000));
    return reported.value_or(std::nullopt);
}

QStringList urlsOf(const QList<QUrl>& urls)
{
    QStringList list;
    for (const QUrl& url : urls) list.append(url.toString());
    return list;
}

// One reference service for the whole suite; each case sets its own answers.
// Where the service drops a connection ("@drop"), the request shows up twice in its
// log: Qt sends it once more on a fresh connection before it reports the failure.
class OnlineServiceTest : public ::testing::Test {
protected:
    // One service process serves the whole suite. Whether it started is kept in s_started, so each
    // test's SetUp can fail with the service's error instead of the suite crashing.
    static void SetUpTestSuite()
    {
        s_service = std::make_unique<test::ServiceProcess>();
        s_started = s_service->start();
    }
    static void TearDownTestSuite() { s_service.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(s_started) << s_service->error().toStdString();
        // Clearing the answers and the log lets each case start from the built-in answers and an
        // empty request log.
        s_service->removeAllAnswers();
        s_service->clearRequests();
    }

    test::ServiceProcess& service() { return *s_service; }

    static std::unique_ptr<test::ServiceProcess> s_service;
    static bool s_started;
};

std::unique_ptr<test::ServiceProcess> OnlineServiceTest::s_service;
bool OnlineServiceTest::s_started = false;

// --- The internet probe ---------------------------------------------------------

enum class ProbeSource { Service, ClosedPort, Raw };

// One probe case: which server the probe talks to, what that server answers, and whether the probe
// should report a connection.
struct ProbeCase {
    const char* name;
    friend void PrintTo(const ProbeCase& c, std::ostream* os) { *os << c.name; }
    ProbeSource source;
    QByteArray answer;  // probe.txt (empty: built-in page), or the whole raw answer
    bool connected;
    int sent = 1;  // times the probe reaches the service
};

class ProbeTest : public OnlineServiceTest, public ::testing::WithParamInterface<ProbeCase> {};

TEST_P(ProbeTest, OnlyNoAnswerAtAllMeansNoInternet)
{
    const ProbeCase& c = GetParam();
    test::RawHttpServer raw;
    QString base = service().baseUrl();
    // A null QByteArray keeps the built-in probe page. An empty but non-null "" installs an empty
    // probe.txt, and the empty_page case relies on exactly that difference.
    if (c.source == ProbeSource::Service && !c.answer.isNull())
        service().setAnswer(QStringLiteral("probe.txt"), c.answer);
    // closedPort gives a local port where nothing listens, so the connection itself fails.
    if (c.source == ProbeSource::ClosedPort)
        base = QStringLiteral("http://127.0.0.1:%1").arg(test::closedPort());
    // The raw server replies with exactly the bytes given. It covers statuses the service cannot
    // produce, such as a 404 with a body.
    if (c.source == ProbeSource::Raw) {
        ASSERT_TRUE(raw.listen());
        raw.response = c.answer;
        base = raw.baseUrl();
    }
    test::NetProgram net(base, 2000);

    EXPECT_EQ(probe(net.program), c.connected);

    // With a connection, no box is shown and nothing ends the program. Without one, the critical
    // internet message is shown in Portuguese (language 1), followed by a single exit with status
    // 1.
    if (c.connected) {
        EXPECT_TRUE(net.outside.dialogs.boxes.isEmpty());
        EXPECT_FALSE(net.outside.terminator.ended());
    } else {
        expectBoxes(net.outside.dialogs.boxes, {catalogueBox("MSG_INTERNET_GERAL", 1)});
        EXPECT_EQ(net.outside.dialogs.boxes.value(0).style, MessageKind::Critical);
        EXPECT_EQ(net.outside.terminator.statuses, QList<int>{1});
    }
    // Only the service keeps a request log. The expected count includes the second GET Qt sends
    // after a dropped connection.
    if (c.source == ProbeSource::Service) {
        QStringList expected;
        for (int i = 0; i < c.sent; ++i) expected.append(kGetProbe);
        EXPECT_EQ(service().requests(c.sent), expected);
    }
    if (c.source == ProbeSource::Raw) {
        // The raw server must see exactly one request, with no retry.
        EXPECT_EQ(raw.requestHeads.size(), 1);
    }
}

// Builds a complete HTTP response. The Content-Length and "Connection: close" let the client read
// the whole body and then see the connection end.
QByteArray raw(const QByteArray& statusLine, const QByteArray& body)
{
    return statusLine + "\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

// Any answer with a body counts as a connection, even a single blank, a single line break, or a
// 404 or 502 error page. Only an empty body, a 404 with no body, a dropped connection or nothing
// listening mean no internet.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProbeTest,
    ::testing::Values(ProbeCase{"built_in_page", ProbeSource::Service, QByteArray(), true},
                      ProbeCase{"a_single_blank", ProbeSource::Service, " ", true},
                      ProbeCase{"a_single_line_break", ProbeSource::Service, "\n", true},
                      ProbeCase{"empty_page", ProbeSource::Service, "", false},
                      ProbeCase{"not_found_without_a_body", ProbeSource::Service, "@404", false},
                      // Qt tries a dropped connection once more before it gives up.
                      ProbeCase{"connection_dropped", ProbeSource::Service, "@drop", false, 2},
                      ProbeCase{"nothing_listening", ProbeSource::ClosedPort, QByteArray(), false},
                      ProbeCase{"not_found_with_a_body", ProbeSource::Raw,
                                raw("HTTP/1.1 404 Not Found", "<h1>Not Found</h1>"), true},
                      ProbeCase{"proxy_error_page", ProbeSource::Raw,
                                raw("HTTP/1.1 502 Bad Gateway", "proxy: upstream unreachable"),
                                true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProbeLanguage, TheMessageFollowsTheLanguage)
{
    test::NetProgram net(QStringLiteral("http://127.0.0.1:%1").arg(test::closedPort()), 2000);
    // Language 3 must give the catalogue's Spanish box and its Spanish title.
    net.state().languageId = 3;
    EXPECT_EQ(probe(net.program), false);
    expectBoxes(net.outside.dialogs.boxes, {catalogueBox("MSG_INTERNET_GERAL", 3)});
    EXPECT_EQ(net.outside.dialogs.boxes.value(0).title,
              QStringLiteral(" Pellmark Varda Quillon - Error de conexión"));
}

// --- The status check -----------------------------------------------------------

struct StatusCase {
    // One branch of the status check: the service's answer files, the language, the queued replies
    // to questions, and everything the check must leave behind.
    const char* name;
    friend void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.name; }
    QByteArray status;      // status.txt
    QByteArray statusPost;  // status-post.txt; empty: @404
    QByteArray updateTexts = kUpdateTexts;
    QByteArray maintenanceTexts = kMaintenanceTexts;
    int language = 1;
    QList<MessageAnswer> answers = {};  // to Yes/No questions
    // This is both the expected result of CheckService and whether the program is ended with
    // status 1.
    bool goesOn = true;
    QList<test::ShownBox> boxes = {};
    QStringList opened = {};
    // The server day the program must hold afterwards. It stays empty when the answer has no day
    // tag.
    QString serverDay = QString();
    // The expected request log, in order, retries included.
    QStringList requests = {};
};

class StatusCheckTest : public OnlineServiceTest,
                        public ::testing::WithParamInterface<StatusCase> {};

TEST_P(StatusCheckTest, ActsOnTheStatusWord)
{
    const StatusCase& c = GetParam();
    // All four answer files are written for every case, so no built-in answer leaks into a branch.
    service().setAnswer(QStringLiteral("status.txt"), c.status);
    service().setAnswer(QStringLiteral("status-post.txt"),
                        c.statusPost.isEmpty() ? QByteArray("@404") : c.statusPost);
    service().setAnswer(QStringLiteral("texts-update.txt"), c.updateTexts);
    service().setAnswer(QStringLiteral("texts-maintenance.txt"), c.maintenanceTexts);
    test::NetProgram net(service().baseUrl(), 5000);
    net.state().languageId = static_cast<std::uint8_t>(c.language);
    // The reply queue is emptied before the case's answers are queued, so questions get only the
    // answers listed.
    net.outside.dialogs.answers = QQueue<MessageAnswer>();
    for (MessageAnswer answer : c.answers) net.outside.dialogs.answers.enqueue(answer);
    // The day is stored before any notice shows.
    QStringList dayDuringBoxes;
    // The stored day is recorded each time a box is shown. The check below proves the day is
    // stored before any notice appears.
    net.outside.dialogs.onBox = [&](const test::ShownBox&) {
        dayDuringBoxes.append(net.state().serverDay);
    };

    EXPECT_EQ(checkService(net.program), c.goesOn);

    expectBoxes(net.outside.dialogs.boxes, c.boxes);
    EXPECT_EQ(urlsOf(net.outside.shell.opened), c.opened);
    // A status of 1 is expected only when start-up stops. Otherwise nothing may end the program.
    EXPECT_EQ(net.outside.terminator.statuses, c.goesOn ? QList<int>{} : QList<int>{1});
    EXPECT_EQ(net.state().serverDay, c.serverDay);
    for (const QString& day : dayDuringBoxes) EXPECT_EQ(day, c.serverDay);
    EXPECT_EQ(service().requests(static_cast<int>(c.requests.size())), c.requests);
}

test::ShownBox box(const QString& text, MessageKind style, const QString& title)
{
    return test::ShownBox{text, style, title};
}

// kGap is the blank line between the parts of a notice. kTwo is the pair of blanks that starts
// each part of the update boxes.
const QString kGap = QStringLiteral("\r\n\r\n");
const QString kTwo = QStringLiteral("  ");

// The notice is the catalogue's Portuguese maintenance text, then the service text (which brings
// its own leading gap), then a gap and the maintenance page. It shows as an information box.
test::ShownBox maintenanceBox(const QString& serviceText)
{
    return box(kMaintenancePt + serviceText + kGap + kMaintenancePage, MessageKind::Information,
               QStringLiteral(" Manutenção"));
}

test::ShownBox mandatoryBox(const QString& serviceText, const QString& page = kUpdatePage)
{
    return box(kTwo + kMandatoryPt + serviceText + kGap + kTwo + page, MessageKind::Information,
               QStringLiteral(" Atualização Obrigatória"));
}

// The optional notice is a question and names no page. The queued answer decides what happens
// next.
test::ShownBox optionalBox(const QString& serviceText)
{
    return box(kTwo + kOptionalPt + serviceText, MessageKind::Question,
               QStringLiteral(" Atualização"));
}

// The expected service texts for language 1: the [BR] text without the single blank after its tag,
// preceded by a gap.
const QString kUpdatePt = kGap + QStringLiteral("Baixe a versão 2.1.");
const QString kMaintenanceTextPt = kGap + QStringLiteral("Volta às 14h.");

// Neither the GET nor the POST gives a usable status. The result is the server-failure box, a
// stop, and both requests in the log.
StatusCase failure(const char* name, const QByteArray& get, const QByteArray& post)
{
    // Aggregate initialisation fills the name, the status and the POST answer, and leaves every
    // other field at its default.
    StatusCase c{name, get, post};
    c.goesOn = false;
    c.boxes = {catalogueBox("MSG_FALHA_SERVER", 1)};
    c.requests = {kGetStatus, kPostStatus};
    return c;
}

std::vector<StatusCase> statusCases()
{
    std::vector<StatusCase> cases;
    auto add = [&cases](StatusCase c) { cases.push_back(std::move(c)); };

    {
        // A plain OK stores day 9, shows no box and sends only the GET.
        StatusCase c{"ok", fullStatus("OK"), ""};
        c.serverDay = "9";
        c.requests = {kGetStatus};
        add(c);
    }
    {
        // With no day tag the day stays empty, and start-up still goes on.
        StatusCase c{"ok_alone_leaves_the_day_empty", "[i]OK[/i]", ""};
        c.requests = {kGetStatus};
        add(c);
    }
    {
        // Maintenance fetches the maintenance text, shows the box, opens the maintenance page and
        // stops.
        StatusCase c{"maintenance", fullStatus("MANUTENCAO"), ""};
        c.goesOn = false;
        c.boxes = {maintenanceBox(kMaintenanceTextPt)};
        c.opened = {kMaintenancePage};
        c.serverDay = "9";
        c.requests = {kGetStatus, kGetMaintenance};
        add(c);
    }
    {
        StatusCase c{"maintenance_in_english", fullStatus("MANUTENCAO"), ""};
        c.language = 2;
        c.goesOn = false;
        c.boxes = {box(kMaintenanceEn + kGap + "Back at 2 pm." + kGap + kMaintenancePage,
                       MessageKind::Information, QStringLiteral(" Maintenance"))};
        c.opened = {kMaintenancePage};
        c.serverDay = "9";
        c.requests = {kGetStatus, kGetMaintenance};
        add(c);
    }
    // "X" and the empty word are handled exactly like OBRIGATORIA.
    for (const char* word : {"OBRIGATORIA", "X", ""}) {
        StatusCase c{"", fullStatus(word), ""};
        // The name is chosen from the first character; for the empty word that character is the
        // terminating zero.
        c.name = *word == 'O' ? "mandatory" : *word == 'X' ? "mandatory_x" : "mandatory_empty_word";
        c.goesOn = false;
        c.boxes = {mandatoryBox(kUpdatePt)};
        c.opened = {kUpdatePage};
        c.serverDay = "9";
        c.requests = {kGetStatus, kGetUpdate};
        add(c);
    }
    {
        StatusCase c{"mandatory_in_spanish", fullStatus("OBRIGATORIA"), ""};
        c.language = 3;
        c.goesOn = false;
        c.boxes = {box(kTwo + kMandatoryEs + kGap + "Descargue la 2.1." + kGap + kTwo + kUpdatePage,
                       MessageKind::Information, QStringLiteral(" Actualización Obligatoria"))};
        c.opened = {kUpdatePage};
        c.serverDay = "9";
        c.requests = {kGetStatus, kGetUpdate};
        add(c);
    }
    {
        // "[i]" without "[/i]": the word stays empty, which asks for an update.
        StatusCase c{"status_tag_left_open", "[i]OK [pg_u]" + kUpdatePage.toUtf8() + "[/pg_u]", ""};
        // No day tag is present, so the day stays empty even though the update branch runs.
        c.goesOn = false;
        c.boxes = {mandatoryBox(kUpdatePt)};
        c.opened = {kUpdatePage};
        c.requests = {kGetStatus, kGetUpdate};
        add(c);
    }
    {
        // With no update page, the box ends with a gap, two blanks and nothing else, and nothing
        // is opened.
        StatusCase c{"mandatory_without_an_update_page", "[i]OBRIGATORIA[/i][dia]9[/dia]", ""};
        c.goesOn = false;
        c.boxes = {mandatoryBox(kUpdatePt, QString())};
        c.serverDay = "9";
        c.requests = {kGetStatus, kGetUpdate};
        add(c);
    }
    {
        // The local file address still appears in the box but is never opened, because only web
        // pages reach the opener.
        StatusCase c{"mandatory_with_a_local_file_as_page",
                     "[i]OBRIGATORIA[/i][pg_u]file:///etc/passwd[/pg_u]", ""};
        c.goesOn = false;
        c.boxes = {mandatoryBox(kUpdatePt, QStringLiteral("file:///etc/passwd"))};
        c.requests = {kGetStatus, kGetUpdate};
        add(c);
    }
    {
        // Declining lets start-up go on with nothing opened. Accepting opens the update page and
        // stops.
        StatusCase c{"optional_declined", fullStatus("OPCIONAL"), ""};
        c.answers = {MessageAnswer::No};
        c.boxes = {optionalBox(kUpdatePt)};
        c.serverDay = "9";
        c.requests = {kGetStatus, kGetUpdate};
        add(c);
    }
    {
        StatusCase c{"optional_accepted", fullStatus("OPCIONAL"), ""};
        c.answers = {MessageAnswer::Yes};
        c.goesOn = false;
        c.boxes = {optionalBox(kUpdatePt)};
        c.opened = {kUpdatePage};
        c.serverDay = "9";
        c.requests = {kGetStatus, kGetUpdate};
        add(c);
    }
    // Words are matched exactly. Lower case, a blank before or after, or an unknown word all let
    // start-up go on after the GET alone, with no box.
    for (const char* word : {"ok", " OK", "PAUSA", "OPCIONAL "}) {
        StatusCase c{"", fullStatus(word), ""};
        c.name = *word == 'o'   ? "lower_case_ok_matches_nothing"
                 : *word == ' ' ? "blank_before_ok_matches_nothing"
                 : *word == 'P' ? "unknown_word"
                                : "blank_after_a_word_matches_nothing";
        c.serverDay = "9";
        c.requests = {kGetStatus};
        add(c);
    }
    {
        // A GET answered not found falls back to the POST, and the POST's answer decides.
        StatusCase c{"post_after_an_empty_get", "@404", fullStatus("OK")};
        c.serverDay = "9";
        c.requests = {kGetStatus, kPostStatus};
        add(c);
    }
    {
        // The GET is answered, but its upper-case [I] tags do not count as a status, so the POST
        // is asked. The POST's day, 30, is the one stored.
        StatusCase c{"post_after_a_get_without_status", "<html>[I]OK[/I]</html>",
                     "[i]OK[/i][dia]30[/dia]"};
        c.serverDay = "30";
        c.requests = {kGetStatus, kPostStatus};
        add(c);
    }
    {
        // The dropped GET is logged twice because of Qt's retry. The POST then asks for
        // maintenance, whose text is fetched next.
        StatusCase c{"post_after_a_dropped_get_asks_for_maintenance", "@drop",
                     fullStatus("MANUTENCAO")};
        c.goesOn = false;
        c.boxes = {maintenanceBox(kMaintenanceTextPt)};
        c.opened = {kMaintenancePage};
        c.serverDay = "9";
        c.requests = {kGetStatus, kGetStatus, kPostStatus, kGetMaintenance};
        add(c);
    }
    add(failure("both_not_found", "@404", ""));
    {
        // The dropped POST is also logged twice.
        StatusCase c = failure("get_not_found_post_dropped", "@404", "@drop");
        c.requests = {kGetStatus, kPostStatus, kPostStatus};
        add(c);
    }
    // "OK" with no tags and "[/i]OK" with only a closing tag both lack a status.
    add(failure("both_without_status_tag", "OK", "[/i]OK"));
    {
        // When the text request fails, no box is shown, but the page is still opened and start-up
        // stops. Qt's retry logs the request twice.
        StatusCase c{"maintenance_text_request_fails", fullStatus("MANUTENCAO"), ""};
        c.maintenanceTexts = "@drop";
        c.goesOn = false;
        c.opened = {kMaintenancePage};
        c.serverDay = "9";
        c.requests = {kGetStatus, kGetMaintenance, kGetMaintenance};
        add(c);
    }
    {
        StatusCase c{"mandatory_text_request_fails", fullStatus("OBRIGATORIA"), ""};
        c.updateTexts = "@drop";
        c.goesOn = false;
        c.opened = {kUpdatePage};
        c.serverDay = "9";
        c.requests = {kGetStatus, kGetUpdate, kGetUpdate};
        add(c);
    }
    {
        // As if declined: start-up goes on and nothing opens.
        StatusCase c{"optional_text_request_fails", fullStatus("OPCIONAL"), ""};
        c.updateTexts = "@drop";
        c.answers = {MessageAnswer::Yes};
        c.serverDay = "9";
        c.requests = {kGetStatus, kGetUpdate, kGetUpdate};
        add(c);
    }
    {
        // "[BR][/BR]" leaves nothing once the blank after the opening tag is skipped, so the text
        // counts as missing. No box is shown, but the page still opens.
        StatusCase c{"mandatory_text_with_impossible_bounds", fullStatus("OBRIGATORIA"), ""};
        c.updateTexts = "[BR][/BR]";
        c.goesOn = false;
        c.opened = {kUpdatePage};
        c.serverDay = "9";
        c.requests = {kGetStatus, kGetUpdate};
        add(c);
    }
    {
        StatusCase c{"maintenance_text_holding_404", fullStatus("MANUTENCAO"), ""};
        // Language 1 picks [BR], yet the answer contains "404" in another language's text. That
        // alone drops the service text, and the box is shown without it.
        c.maintenanceTexts = "[BR] Volta às 14h.[/BR][EN] Error 404[/EN]";
        c.goesOn = false;
        c.boxes = {maintenanceBox(QString())};
        c.opened = {kMaintenancePage};
        c.serverDay = "9";
        c.requests = {kGetStatus, kGetMaintenance};
        add(c);
    }
    {
        // A not-found text, unlike a dropped request, still shows the box, just without the
        // service text.
        StatusCase c{"mandatory_text_not_found", fullStatus("OBRIGATORIA"), ""};
        c.updateTexts = "@404";
        c.goesOn = false;
        c.boxes = {mandatoryBox(QString())};
        c.opened = {kUpdatePage};
        c.serverDay = "9";
        c.requests = {kGetStatus, kGetUpdate};
        add(c);
    }
    {
        // When the chosen language is missing, the question is shown without any service text.
        StatusCase c{"optional_text_without_the_language", fullStatus("OPCIONAL"), ""};
        c.updateTexts = "[EN] Get version 2.1.[/EN]";
        c.answers = {MessageAnswer::No};
        c.boxes = {optionalBox(QString())};
        c.serverDay = "9";
        c.requests = {kGetStatus, kGetUpdate};
        add(c);
    }
    {
        // A text that is only the skipped blank still yields the leading gap, so the box gains
        // just kGap.
        StatusCase c{"only_the_skipped_character", fullStatus("OPCIONAL"), ""};
        c.updateTexts = "[BR] [/BR]";
        c.answers = {MessageAnswer::No};
        c.boxes = {optionalBox(kGap)};
        c.serverDay = "9";
        c.requests = {kGetStatus, kGetUpdate};
        add(c);
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Branches, StatusCheckTest, ::testing::ValuesIn(statusCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StatusCheckUnreachable, NothingListeningEndsAfterTheServerMessage)
{
    // With nothing listening, the status check alone shows the Portuguese server-failure box,
    // opens nothing, ends with status 1 and leaves the day empty.
    test::NetProgram net(QStringLiteral("http://127.0.0.1:%1").arg(test::closedPort()), 2000);
    net.state().serverDay = QString();
    EXPECT_EQ(checkService(net.program), false);
    expectBoxes(net.outside.dialogs.boxes, {catalogueBox("MSG_FALHA_SERVER", 1)});
    EXPECT_EQ(net.outside.dialogs.boxes.value(0).title,
              QStringLiteral(" Falha ao se comunicar com servidor"));
    EXPECT_TRUE(net.outside.shell.opened.isEmpty());
    EXPECT_EQ(net.outside.terminator.statuses, QList<int>{1});
    EXPECT_TRUE(net.state().serverDay.isEmpty());
}

TEST_F(OnlineServiceTest, OnlyServerTextsOneAndTwoExist)
{
    test::NetProgram net(service().baseUrl(), 2000);
    // Numbers 1 and 2 fetch the built-in update and maintenance texts, each preceded by a gap.
    // Every other number reports nullopt.
    EXPECT_EQ(serverText(net.program, 1), kGap + QStringLiteral("Uma nova versão do Quillon "
                                                                "Varda está disponível no "
                                                                "nosso site."));
    EXPECT_EQ(serverText(net.program, 2),
              kGap + QStringLiteral("O serviço está em manutenção programada. Tente novamente "
                                    "mais tarde."));
    for (int number : {0, 3, -1, 255})
        EXPECT_EQ(serverText(net.program, number), std::nullopt) << number;
    EXPECT_EQ(service().requests(2), (QStringList{kGetUpdate, kGetMaintenance}));
}

// --- The start-up order ---------------------------------------------------------

struct StartupCase {
    // One start-up case: the probe and status answer files, the expected request log, and the
    // titles of the boxes shown.
    const char* name;
    friend void PrintTo(const StartupCase& c, std::ostream* os) { *os << c.name; }
    QByteArray probe;
    QByteArray status;
    QStringList requests;
    QStringList boxTitles;
};

class StartupTest : public OnlineServiceTest, public ::testing::WithParamInterface<StartupCase> {};

TEST_P(StartupTest, AnEndingCheckShowsNoWindow)
{
    const StartupCase& c = GetParam();
    service().setAnswer(QStringLiteral("probe.txt"), c.probe);
    service().setAnswer(QStringLiteral("status.txt"), c.status);
    // The POST fallback always answers not found, so a failed GET ends in the server-failure
    // message.
    service().setAnswer(QStringLiteral("status-post.txt"), "@404");
    test::NetProgram net(service().baseUrl(), 5000);
    // The language starts at 0 and the version is cleared. Start-up must set the version to "2.0"
    // itself, and the expected titles are the Portuguese ones.
    net.state().languageId = 0;
    net.state().appVersion.clear();

    // Each case ends inside the checks, so startProgram returns no window and the program ends
    // once with status 1.
    std::unique_ptr<MainWindow> window = test::startProgram(net.program, net.session);

    EXPECT_EQ(window, nullptr);
    EXPECT_EQ(net.state().appVersion, QStringLiteral("2.0"));
    EXPECT_EQ(net.outside.terminator.statuses, QList<int>{1});
    QStringList titles;
    for (const test::ShownBox& b : net.outside.dialogs.boxes) titles.append(b.title);
    EXPECT_EQ(titles, c.boxTitles);
    EXPECT_EQ(service().requests(static_cast<int>(c.requests.size())), c.requests);
}

// A failed probe stops start-up before any status request. A dropped status GET is logged twice,
// then the POST falls back and fails. A maintenance word stops start-up after the maintenance text
// is fetched.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartupTest,
    ::testing::Values(StartupCase{"no_internet_asks_the_service_nothing",
                                  "@404",
                                  "[i]OK[/i]",
                                  {kGetProbe},
                                  {QStringLiteral(" Pellmark Varda Quillon - Erro de conexão")}},
                      StartupCase{"service_unreachable",
                                  "online",
                                  "@drop",
                                  {kGetProbe, kGetStatus, kGetStatus, kPostStatus},
                                  {QStringLiteral(" Falha ao se comunicar com servidor")}},
                      StartupCase{"maintenance",
                                  "online",
                                  "[i]MANUTENCAO[/i]",
                                  {kGetProbe, kGetStatus, kGetMaintenance},
                                  {QStringLiteral(" Manutenção")}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qv
