#include "module_fixture.h"

#include "module_writer.h"

#include <QFile>

#include <filesystem>
#include <string_view>

namespace {

namespace fixtures = phonarix::modules::testing;

std::filesystem::path toPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

std::string_view viewOf(const QByteArray& bytes) {
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

} // namespace

void writeModule(const QString& path, const QByteArray& payload, std::uint8_t kind) {
    fixtures::writeFile(toPath(path), fixtures::moduleWithPayload(viewOf(payload), kind));
}

void writeRaw(const QString& path, const QByteArray& bytes) {
    fixtures::writeFile(toPath(path), fixtures::bytesOf(viewOf(bytes)));
}
