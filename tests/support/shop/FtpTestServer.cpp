/*
 * Runs a local FTP server for tests, vsftpd or pyftpdlib, inside a new temporary folder. That
 * folder holds the served "ftp" subfolder, the config and the logs. start() creates the folder and
 * a random password, then hands over to the start routine for the chosen kind. settings() reads
 * the port, user and password that start() set, so it is meaningful only after a successful start.
 * stop() ends the server process before removing the folder, and the destructor calls stop().
 */
#include "FtpTestServer.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QUuid>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

FtpTestServer::FtpTestServer(Kind kind)
    : m_kind(kind)
{
}

FtpTestServer::~FtpTestServer()
{
    stop();
}

QString FtpTestServer::folder() const
{
    // m_dir exists only once start() has run.
    return m_dir->filePath(QStringLiteral("ftp"));
}

FtpSettings FtpTestServer::settings() const
{
    FtpSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = m_port;
    s.user = m_user;
    s.password = m_password;
    s.verifyTls = false;
    s.connectTimeoutMs = 10000;
    s.readTimeoutMs = 10000;
    return s;
}

bool FtpTestServer::start(QString *error)
{
    // Each start makes a new folder. Assigning the unique_ptr removes the previous one.
    m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/varnok-ftp-XXXXXX"));
    // The FTP user must be able to reach its folder inside ours.
    ::chmod(QFile::encodeName(m_dir->path()).constData(), 0755);
    QDir(m_dir->path()).mkpath(QStringLiteral("ftp"));
    // For vsftpd this may be replaced by the password shared between processes.
    m_password = QUuid::createUuid().toString(QUuid::WithoutBraces);
    return m_kind == Kind::Vsftpd ? startVsftpd(error) : startPyftpdlib(error);
}

bool FtpTestServer::startVsftpd(QString *error)
{
    // Creating the system user, setting its password and chown all need root.
    if (::geteuid() != 0) {
        *error = QStringLiteral("vsftpd richiede root");
        return false;
    }
    m_user = VsftpdUser;
    // The system account is created only when it does not exist yet. Its home is "/", with no home
    // folder created.
    if (!::getpwnam(VsftpdUser.toLatin1().constData())
        && !TestServerProcess::run(QStringLiteral("useradd"),
                                   {QStringLiteral("--system"), QStringLiteral("--no-create-home"),
                                    QStringLiteral("--home-dir"), QStringLiteral("/"),
                                    QStringLiteral("--shell"), QStringLiteral("/bin/sh"), VsftpdUser},
                                   error))
        return false;
    // One random password per boot, shared by every test process through a
    // root-only file: a password set anew by each process would lock out the
    // servers of tests running side by side.
    {
        // The exclusive flock serialises test processes. The first one finds the file empty, sets
        // the password with chpasswd and stores it. Later ones read the stored password and reuse
        // it.
        const int fd = ::open("/tmp/varnok-ftp-password", O_RDWR | O_CREAT, 0600);
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0) {
            *error = QStringLiteral("password file non disponibile");
            if (fd >= 0)
                ::close(fd);
            return false;
        }
        QFile shared;
        shared.open(fd, QIODevice::ReadWrite);
        // Empty text means no process has set a password yet.
        const QString known = QString::fromLatin1(shared.readAll()).trimmed();
        bool ok = true;
        if (!known.isEmpty()) {
            m_password = known;
        } else {
            QProcess chpasswd;
            chpasswd.start(QStringLiteral("chpasswd"), {});
            chpasswd.waitForStarted();
            // chpasswd reads "user:password" lines from stdin. Closing the write channel ends its
            // input.
            chpasswd.write(QStringLiteral("%1:%2\n").arg(m_user, m_password).toUtf8());
            chpasswd.closeWriteChannel();
            ok = chpasswd.waitForFinished() && chpasswd.exitCode() == 0;
            if (ok) {
                // The password is stored only after chpasswd succeeds, so a failure leaves the
                // file empty and the next process tries again.
                shared.write(m_password.toLatin1());
                shared.flush();
            } else {
                *error = QStringLiteral("chpasswd non riuscito: ") + QString::fromLocal8Bit(chpasswd.readAllStandardError());
            }
        }
        // On both paths the file is closed and the lock released before the failure is reported.
        shared.close();
        ::flock(fd, LOCK_UN);
        ::close(fd);
        if (!ok)
            return false;
    }
    const passwd *pw = ::getpwnam(VsftpdUser.toLatin1().constData());
    // vsftpd enters the home folder before local_root: it must exist.
    if (pw && !QDir(QString::fromLocal8Bit(pw->pw_dir)).exists()
        && !TestServerProcess::run(QStringLiteral("usermod"), {QStringLiteral("--home"), QStringLiteral("/"), m_user}, error))
        return false;
    pw = ::getpwnam(VsftpdUser.toLatin1().constData());
    // The login folder must belong to the FTP user so that uploads allowed by write_enable can
    // land there.
    if (!pw || ::chown(QFile::encodeName(folder()).constData(), pw->pw_uid, pw->pw_gid) != 0) {
        *error = QStringLiteral("cartella FTP non assegnata a %1").arg(m_user);
        return false;
    }
    // vsftpd's secure_chroot_dir in the config below points here, so the folder must exist.
    QDir().mkpath(QStringLiteral("/var/run/vsftpd/empty"));

    const QString cert = m_dir->filePath(QStringLiteral("cert.pem"));
    const QString key = m_dir->filePath(QStringLiteral("key.pem"));
    // Self-signed certificate, valid for two days. The key is left unencrypted (-nodes) so vsftpd
    // can load it without a passphrase.
    if (!TestServerProcess::run(QStringLiteral("openssl"),
                                {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                                 QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"), key,
                                 QStringLiteral("-out"), cert, QStringLiteral("-days"), QStringLiteral("2"),
                                 QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1")},
                                error))
        return false;

    // Up to three attempts, each with a new control port and a new 20-port passive range, and a
    // config file rewritten to match.
    for (int attempt = 0; attempt < 3; ++attempt) {
        m_port = TestServerProcess::freePort();
        const int pasv = TestServerProcess::freePortRange(20);
        const QString conf = m_dir->filePath(QStringLiteral("vsftpd.conf"));
        QFile f(conf);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        // The passive range is pasv to pasv+19; for pasv = 40000 that is 40000–40019. TLS is
        // enabled but not forced for logins or data, so both plain and TLS clients can connect.
        // background=NO keeps vsftpd as the direct child process.
        f.write(QStringLiteral("listen=YES\nlisten_ipv6=NO\nlisten_address=127.0.0.1\nlisten_port=%1\n"
                               "background=NO\nanonymous_enable=NO\nlocal_enable=YES\nwrite_enable=YES\n"
                               "local_umask=022\nlocal_root=%2\nseccomp_sandbox=NO\n"
                               "secure_chroot_dir=/var/run/vsftpd/empty\npam_service_name=vsftpd\n"
                               "userlist_enable=NO\npasv_enable=YES\npasv_address=127.0.0.1\n"
                               "pasv_min_port=%3\npasv_max_port=%4\nport_enable=YES\nconnect_from_port_20=NO\n"
                               "xferlog_enable=NO\nuse_localtime=YES\ndelay_failed_login=0\n"
                               "ssl_enable=YES\nallow_anon_ssl=NO\nforce_local_data_ssl=NO\n"
                               "force_local_logins_ssl=NO\nrequire_ssl_reuse=NO\nssl_ciphers=HIGH\n"
                               "rsa_cert_file=%5\nrsa_private_key_file=%6\n")
                    .arg(m_port)
                    .arg(folder())
                    .arg(pasv)
                    .arg(pasv + 19)
                    .arg(cert, key)
                    .toUtf8());
        f.close();
        // When start fails, error holds its reason. After the third failure the last reason is
        // left for the caller.
        if (m_process.start(QStringLiteral("vsftpd"), {conf}, m_dir->filePath(QStringLiteral("vsftpd.log")), m_port,
                            error))
            return true;
    }
    return false;
}

bool FtpTestServer::startPyftpdlib(QString *error)
{
    // pyftpdlib takes the user and password on its command line. -w allows writing, -d sets the
    // served folder and -r the passive port range.
    m_user = QStringLiteral("varnok");
    for (int attempt = 0; attempt < 3; ++attempt) {
        m_port = TestServerProcess::freePort();
        const int pasv = TestServerProcess::freePortRange(20);
        // Debian's modules are only on the system interpreter.
        if (m_process.start(QStringLiteral("/usr/bin/python3"),
                            {QStringLiteral("-m"), QStringLiteral("pyftpdlib"), QStringLiteral("-i"),
                             QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::number(m_port),
                             QStringLiteral("-w"), QStringLiteral("-d"), folder(), QStringLiteral("-u"), m_user,
                             QStringLiteral("-P"), m_password, QStringLiteral("-r"),
                             QStringLiteral("%1-%2").arg(pasv).arg(pasv + 19)},
                            m_dir->filePath(QStringLiteral("pyftpdlib.log")), m_port, error))
            return true;
    }
    return false;
}

void FtpTestServer::stop()
{
    // The process is stopped first so its folder is not removed while the server still uses it.
    m_process.stop();
    m_dir.reset();
}
