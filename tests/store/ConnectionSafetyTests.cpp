// Connecting as the PostgreSQL world expects, and what a client gives away: the server
// argument takes libpq's own forms (a URI, a service, key=value settings) and its
// environment, and with the team's settings (TLS with a checked certificate and channel
// binding) a fake server learns no password, while a plain connection still hands it over.
#include "FakeServer.h"
#include "PgCluster.h"
#include "StoreFixture.h"

#include "pg/PgConnection.h"
#include "pg/PgSession.h"

#include <QFile>

#include <libpq-fe.h>

using namespace dwfm;
using namespace dwfm::store;

namespace {
QString teamSettings(const QString &separator)
{
    return QStringList{"sslmode=verify-full", "sslrootcert=" + PgCluster::certificate(), "channel_binding=require"}.join(separator);
}
} // namespace

TEST_P(ServerStoreTest, TheTeamSettingsKeepThePasswordFromAFakeServerAndReachTheRealOne)
{
    if (PgCluster::certificate().isEmpty())
        GTEST_SKIP() << "openssl is not installed: the cluster has no TLS";
    const QString fakeCertificate = m_dir.filePath("nep.crt"), fakeKey = m_dir.filePath("nep.key");
    ASSERT_TRUE(PgCluster::makeCertificate(fakeCertificate, fakeKey));
    FakeServer plain{QString(), QString()}, tls{fakeCertificate, fakeKey};
    writeFile(m_dir.filePath("pg_service.conf"),
              QStringLiteral("[team]\nhost=127.0.0.1\nport=%1\n%2\n").arg(tls.port()).arg(teamSettings("\n")).toUtf8());
    const QByteArray secret = "nooit-aan-een-nepserver";
    const struct {
        const char *what;
        const FakeServer &server;
        QString text;
        QList<std::pair<const char *, QString>> environment;
        bool handsOver;
    } attempts[] = {
        {"plain connection", plain, "127.0.0.1:%1", {{"PGSSLMODE", "disable"}}, true},
        {"TLS without a checked certificate", tls, "postgresql://127.0.0.1:%1/?sslmode=require", {}, true},
        {"team settings in a URI", tls, "postgresql://127.0.0.1:%1/?" + teamSettings("&"), {}, false},
        {"team settings from a service", tls, "service=team", {{"PGSERVICEFILE", m_dir.filePath("pg_service.conf")}}, false},
        {"team settings from the environment",
         plain,
         "127.0.0.1:%1",
         {{"PGSSLMODE", "verify-full"}, {"PGSSLROOTCERT", PgCluster::certificate()}, {"PGCHANNELBINDING", "require"}},
         false},
        {"channel binding without TLS", plain, "host=127.0.0.1 port=%1 sslmode=disable channel_binding=require", {}, false},
    };
    for (const auto &attempt : attempts) {
        for (const auto &[name, value] : attempt.environment) // libpq's own settings, for this attempt only
            qputenv(name, value.toLocal8Bit());
        const qsizetype before = attempt.server.received().size();
        DwFileStoreSession s;
        EXPECT_FALSE(s.Connect(attempt.text.contains("%1") ? attempt.text.arg(attempt.server.port()) : attempt.text, "anna",
                               QString::fromUtf8(secret), "Team", true));
        EXPECT_EQ(attempt.server.received().mid(before).contains(secret), attempt.handsOver) << attempt.what;
        if (!attempt.handsOver) {
            EXPECT_TRUE(s.Database().LastError().contains("kon niet bewijzen dat hij de echte server is")) << attempt.what;
        }
        for (const auto &[name, value] : attempt.environment)
            qunsetenv(name);
    }

    // The same settings reach the real server: TLS with its certificate checked, SCRAM with
    // channel binding; a password in the URI is not shown as the connection's source.
    const QString port = m_server.section(':', -1);
    const QString team = "postgresql://anna:anna@127.0.0.1:" + port + "/?" + teamSettings("&");
    DwFileStoreSession s;
    ASSERT_TRUE(s.Connect(team, QString(), QString(), m_catalogue, true)) << s.Database().LastError().toStdString();
    EXPECT_EQ(s.CurrentUser().CurrentUserID(), "anna");
    EXPECT_FALSE(s.Database().ConnectionProperty("Data Source").toString().contains("anna@"));
    pg::PgConnection direct(pg::PgSession::conninfo(team, m_catalogue, QString(), QString()));
    EXPECT_TRUE(direct.exec("SELECT ssl FROM pg_stat_ssl WHERE pid = pg_backend_pid()").boolean(0, 0));
    EXPECT_EQ(PQsslInUse(direct.handle()), 1);
}
