#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

namespace phonarix::app {

// One copy of the program owns a per-user local socket named after the identifier; a later copy
// sends it its command line and then starts normally all the same. The owner reads what arrives
// (at most kMaxMessage characters) and takes no action on it beyond emitting `received`.
class SingleInstance : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SingleInstance)
public:
    static constexpr const char* kIdentifier = "PHONARIX.ID_0.0.2.0";
    static constexpr int kMaxMessage = 511;

    explicit SingleInstance(QString identifier = QString::fromLatin1(kIdentifier), QObject* parent = nullptr);

    // Becomes the owner, or tells the owner `commandLine`. Returns true when this copy is the owner.
    bool registerInstance(const QString& commandLine);
    bool isOwner() const { return m_server.isListening(); }

    // The socket path: in the user's runtime folder, so other users can neither see nor reach it.
    static QString socketPath(const QString& identifier);

signals:
    void received(const QString& message);

private:
    void acceptConnection();
    bool sendToOwner(const QString& message);

    QString m_path;
    QLocalServer m_server;
};

} // namespace phonarix::app
