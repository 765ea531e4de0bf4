#include "SshKeyFile.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

namespace SshKeyFile {

QStringList defaultKeys()
{
    QStringList keys;
    const QDir ssh(QDir::homePath() + QStringLiteral("/.ssh"));
    for (const char *name : {"id_ed25519", "id_ecdsa", "id_rsa"})
        if (ssh.exists(QLatin1String(name)))
            keys << ssh.filePath(QLatin1String(name));
    return keys;
}

bool needsPassphrase(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = file.read(qint64{64} * 1024);
    static const QByteArray openssh = "-----BEGIN OPENSSH PRIVATE KEY-----";
    if (const qsizetype begin = text.indexOf(openssh); begin >= 0) {
        // "openssh-key-v1" and a NUL, then the cipher's name as an SSH string.
        const qsizetype end = text.indexOf("-----END", begin);
        const QByteArray key = QByteArray::fromBase64(text.mid(begin + openssh.size(), end - begin - openssh.size()));
        static const QByteArray magic("openssh-key-v1\0", 15);
        if (!key.startsWith(magic) || key.size() < magic.size() + 4)
            return false;
        const quint32 length = qFromBigEndian<quint32>(key.constData() + magic.size());
        return key.mid(magic.size() + 4, length) != "none";
    }
    return text.contains("-----BEGIN ENCRYPTED PRIVATE KEY-----") || text.contains("Proc-Type: 4,ENCRYPTED");
}

} // namespace SshKeyFile
