#pragma once

#include "modules/lzma_decoder.h"
#include "modules/module_file.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

// Writes a module file (header, then the payload as an LZMA stream), creating its folder.
inline void writeModule(const QString& path, const QByteArray& payload, std::uint8_t kind = 0) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(payload.constData());
    const auto stream = phonarix::modules::encodeLzmaAlone({data, static_cast<std::size_t>(payload.size())});
    const auto file = phonarix::modules::makeModuleFile(kind, {1, 0, 0}, stream);
    QDir().mkpath(QFileInfo(path).path());
    QFile out(path);
    out.open(QIODevice::WriteOnly | QIODevice::Truncate);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<qsizetype>(file.size()));
}

// Writes bytes as they are: for files that are no module at all.
inline void writeRaw(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile out(path);
    out.open(QIODevice::WriteOnly | QIODevice::Truncate);
    out.write(bytes);
}
