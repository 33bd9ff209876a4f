#pragma once

#include <QString>

#include <functional>

namespace phonarix::ui {

// A message box without an owner window, with one OK button; returns when the user has dismissed it.
void showMessage(const QString& title, const QString& text);

// While set, showMessage() hands title and text to the handler instead of showing a box. Pass {} to restore.
void setMessageHandlerForTests(std::function<void(const QString& title, const QString& text)> handler);

} // namespace phonarix::ui
