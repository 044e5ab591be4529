/*
 * Hashes and checks passwords with bcrypt through libcrypt's crypt_r, running each call on a
 * QtConcurrent worker whose QFuture the coroutine awaits. hashPassword builds a "$2b$" setting
 * from 16 system-random bytes and the cost. verifyPassword reruns crypt_r with the stored hash as
 * the setting, which reproduces that hash for the right password.
 */
#include "auth/password_hash.h"

#include "core/jwt.h"

#include <QCoroFuture>
#include <QRandomGenerator>
#include <QtConcurrent>
#include <crypt.h>

namespace {

QByteArray cryptOnce(const QByteArray &password, const QByteArray &setting)
{
    // crypt_r keeps all its state in this zero-initialized struct, so parallel worker calls share
    // nothing.
    crypt_data data{};
    const char *out = crypt_r(password.constData(), setting.constData(), &data);
    // A null result or one starting with '*' is crypt's failure token; both become an empty array.
    if (!out || out[0] == '*')
        return {};
    return QByteArray(out);
}

} // namespace

QCoro::Task<QByteArray> hashPassword(QByteArray password, int cost)
{
    QByteArray random(16, Qt::Uninitialized);
    QRandomGenerator::system()->generate(reinterpret_cast<quint32 *>(random.data()), reinterpret_cast<quint32 *>(random.data() + random.size()));
    char setting[CRYPT_GENSALT_OUTPUT_SIZE];
    // A cost crypt rejects yields an empty hash.
    if (!crypt_gensalt_rn("$2b$", cost, random.constData(), int(random.size()), setting, sizeof setting))
        co_return QByteArray();
    const QByteArray settingBytes(setting);
    // Future and result in named variables: g++ 12 destroys temporaries of
    // "co_return co_await f()" twice.
    QFuture<QByteArray> future = QtConcurrent::run([password, settingBytes] { return cryptOnce(password, settingBytes); });
    const QByteArray hash = co_await future;
    co_return hash;
}

QCoro::Task<bool> verifyPassword(QByteArray password, QByteArray hash)
{
    if (!hash.startsWith("$2"))
        co_return false;
    QFuture<QByteArray> future = QtConcurrent::run([password, hash] { return cryptOnce(password, hash); });
    const QByteArray again = co_await future;
    // An empty recomputation means crypt refused the setting, so it never matches.
    co_return !again.isEmpty() && constantTimeEquals(again, hash);
}
