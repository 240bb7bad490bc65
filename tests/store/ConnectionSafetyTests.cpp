// Connecting as the PostgreSQL world expects, and what a client gives away: the server
// argument takes libpq's own forms (a URI, a service, key=value settings) and its
// environment, and with the team's settings (TLS with a checked certificate and channel
// binding) a fake server learns no password, while a plain connection still hands it over.
#include "PgCluster.h"
#include "StoreFixture.h"

#include "pg/PgConnection.h"
#include "pg/PgSession.h"

#include <QtEndian>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>
#include <thread>

using namespace dwfm;
using namespace dwfm::store;

namespace {
// A fake PostgreSQL server on 127.0.0.1: it answers a client's TLS request with a TLS
// handshake (with its own certificate, when given one) or a refusal, then asks for the
// password in clear text and keeps every byte the client sends it, decrypted.
class FakeServer {
public:
    FakeServer(const QString &certificate, const QString &key)
    {
        if (!certificate.isEmpty()) {
            m_tls = SSL_CTX_new(TLS_server_method());
            SSL_CTX_use_certificate_file(m_tls, certificate.toLocal8Bit().constData(), SSL_FILETYPE_PEM);
            SSL_CTX_use_PrivateKey_file(m_tls, key.toLocal8Bit().constData(), SSL_FILETYPE_PEM);
        }
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{AF_INET, 0, {htonl(INADDR_LOOPBACK)}, {}};
        socklen_t size = sizeof address;
        ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), size);
        ::listen(m_listener, 4);
        ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &size);
        port = ntohs(address.sin_port);
        // Until the listener is shut down: then accept fails.
        m_thread = std::thread([this] {
            for (int fd; (fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;)
                serve(fd);
        });
    }
    ~FakeServer()
    {
        ::shutdown(m_listener, SHUT_RDWR);
        m_thread.join();
        ::close(m_listener);
        SSL_CTX_free(m_tls);
    }
    QByteArray received() const
    {
        std::lock_guard lock(m_mutex);
        return m_received;
    }
    int port = 0;

private:
    // Reads `size` bytes from the connection and keeps them; a client that stops or says
    // nothing for a few seconds ends it.
    QByteArray read(int fd, SSL *ssl, int size)
    {
        QByteArray bytes;
        char buffer[4096];
        while (bytes.size() < size) {
            const int want = std::min(int(sizeof buffer), size - int(bytes.size()));
            const int n = ssl ? SSL_read(ssl, buffer, want) : int(::recv(fd, buffer, size_t(want), 0));
            if (n <= 0)
                break;
            bytes.append(buffer, n);
        }
        std::lock_guard lock(m_mutex);
        m_received += bytes;
        return bytes;
    }

    void serve(int fd)
    {
        const timeval wait{3, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        SSL *ssl = nullptr;
        for (;;) {
            // A request for TLS (or GSS) or the startup message: a length, then a code.
            const QByteArray head = read(fd, ssl, 8);
            if (head.size() < 8)
                break;
            const quint32 code = qFromBigEndian<quint32>(head.constData() + 4);
            if (code == 80877103 && m_tls) {
                ::send(fd, "S", 1, MSG_NOSIGNAL);
                ssl = SSL_new(m_tls);
                SSL_set_fd(ssl, fd);
                if (SSL_accept(ssl) != 1)
                    break; // the client did not accept the certificate
            } else if (code == 80877103 || code == 80877104) {
                ::send(fd, "N", 1, MSG_NOSIGNAL);
            } else {
                read(fd, ssl, int(qFromBigEndian<quint32>(head.constData())) - 8);
                // AuthenticationCleartextPassword; the answer is kept like everything else.
                static const QByteArray askPassword = QByteArray::fromHex("520000000800000003");
                ssl ? SSL_write(ssl, askPassword.constData(), int(askPassword.size()))
                    : int(::send(fd, askPassword.constData(), size_t(askPassword.size()), MSG_NOSIGNAL));
                const QByteArray answer = read(fd, ssl, 5); // a type byte and a length
                if (answer.size() == 5)
                    read(fd, ssl, int(qFromBigEndian<quint32>(answer.constData() + 1)) - 4);
                break;
            }
        }
        if (ssl)
            SSL_free(ssl);
        ::close(fd);
    }

    int m_listener = -1;
    SSL_CTX *m_tls = nullptr;
    mutable std::mutex m_mutex;
    QByteArray m_received;
    std::thread m_thread;
};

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
              QStringLiteral("[team]\nhost=127.0.0.1\nport=%1\n%2\n").arg(tls.port).arg(teamSettings("\n")).toUtf8());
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
        {"team settings from the environment", plain, "127.0.0.1:%1",
         {{"PGSSLMODE", "verify-full"}, {"PGSSLROOTCERT", PgCluster::certificate()}, {"PGCHANNELBINDING", "require"}}, false},
        {"channel binding without TLS", plain, "host=127.0.0.1 port=%1 sslmode=disable channel_binding=require", {}, false},
    };
    for (const auto &attempt : attempts) {
        for (const auto &[name, value] : attempt.environment) // libpq's own settings, for this attempt only
            qputenv(name, value.toLocal8Bit());
        const qsizetype before = attempt.server.received().size();
        DwFileStoreSession s;
        EXPECT_FALSE(s.Connect(attempt.text.contains("%1") ? attempt.text.arg(attempt.server.port) : attempt.text, "anna",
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
    const QString team = "postgresql://anna:anna@127.0.0.1:" + m_server.section(':', -1) + "/?" + teamSettings("&");
    DwFileStoreSession s;
    ASSERT_TRUE(s.Connect(team, QString(), QString(), m_catalogue, true)) << s.Database().LastError().toStdString();
    EXPECT_EQ(s.CurrentUser().CurrentUserID(), "anna");
    EXPECT_FALSE(s.Database().ConnectionProperty("Data Source").toString().contains("anna@"));
    pg::PgConnection direct(pg::PgSession::conninfo(team, m_catalogue, QString(), QString()));
    EXPECT_TRUE(direct.exec("SELECT ssl FROM pg_stat_ssl WHERE pid = pg_backend_pid()").boolean(0, 0));
}
