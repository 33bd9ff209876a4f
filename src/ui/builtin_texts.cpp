#include "ui/builtin_texts.h"

#include <QFile>

namespace phonarix::ui {

QString builtinText(const QString& name) {
    QFile file(QStringLiteral(":/texts/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

QStringList builtinLines(const QString& name) {
    QString text = builtinText(name);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.isEmpty() ? QStringList{} : text.split(QLatin1Char('\n'));
}

} // namespace phonarix::ui
