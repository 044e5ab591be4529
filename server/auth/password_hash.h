#pragma once
// bcrypt ("$2b$") through libcrypt's crypt_r, run on a worker thread so hashing (tens of
// milliseconds at cost 10) never stalls other requests.
#include <QByteArray>
#include <QCoroTask>

QCoro::Task<QByteArray> hashPassword(QByteArray password, int cost);
// Constant-time comparison of the recomputed hash; false for malformed hashes.
QCoro::Task<bool> verifyPassword(QByteArray password, QByteArray hash);
