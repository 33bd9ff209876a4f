#pragma once

#include "modules/lzma_decoder.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

// Writes a module file: the signature, kind and version bytes, then the payload as an LZMA stream.
inline void writeModule(const QString& path, const QByteArray& payload, std::uint8_t kind = 0) {
    QDir().mkpath(QFileInfo(path).path());
    QByteArray bytes("Phonarix module\x01", 16);
    bytes.append(static_cast<char>(kind)).append('\x01').append('\x00').append('\x00');
    const auto* data = reinterpret_cast<const std::uint8_t*>(payload.constData());
    const auto stream = phonarix::modules::encodeLzmaAlone({data, static_cast<std::size_t>(payload.size())});
    bytes.append(reinterpret_cast<const char*>(stream.data()), static_cast<qsizetype>(stream.size()));
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
}

inline void writeRaw(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
}
