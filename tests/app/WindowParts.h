/*
 * Helpers that find the main window's controls by object name. Part throws runtime_error naming
 * the missing control instead of returning null, so a renamed control fails the test with a clear
 * message. OpenReconcileMenu opens the Verify or Write menu the way the keyboard does and waits
 * for it to show.
 */
#pragma once

#include <QApplication>
#include <QContextMenuEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QWidget>

#include <stdexcept>

// The window's controls as a screen reader finds them: by their object names.
template <class T> T* Part(const QWidget& window, const char* name)
{
    // findChild searches all descendants of the window, not only its direct children.
    T* part = window.findChild<T*>(QString::fromLatin1(name));
    if (!part)
        throw std::runtime_error(std::string("the window has no ") + name);
    return part;
}

inline QLineEdit* UserEdit(const QWidget& w)
{
    return Part<QLineEdit>(w, "Edit1");
}
inline QSpinBox* DxccAccountEdit(const QWidget& w)
{
    return Part<QSpinBox>(w, "SpinEdit1");
}
inline QLineEdit* PasswordEdit(const QWidget& w)
{
    return Part<QLineEdit>(w, "Edit2");
}
inline QLineEdit* CreditFileEdit(const QWidget& w)
{
    return Part<QLineEdit>(w, "Edit3");
}
inline QLineEdit* LogbookEdit(const QWidget& w)
{
    return Part<QLineEdit>(w, "Edit4");
}
inline QPushButton* DownloadButton(const QWidget& w)
{
    return Part<QPushButton>(w, "BitBtn1");
}
inline QPushButton* VerifyButton(const QWidget& w)
{
    return Part<QPushButton>(w, "BitBtn2");
}
inline QPushButton* WriteButton(const QWidget& w)
{
    return Part<QPushButton>(w, "BitBtn3");
}
inline QPushButton* AbortButton(const QWidget& w)
{
    return Part<QPushButton>(w, "BitBtn4");
}
inline QPlainTextEdit* LogView(const QWidget& w)
{
    return Part<QPlainTextEdit>(w, "RichEdit1");
}
inline QProgressBar* ProgressBar(const QWidget& w)
{
    return Part<QProgressBar>(w, "ProgressBar1");
}

// Opens the menu of Verify or Write with the context-menu key, as the keyboard does; nullptr
// when it does not show.
inline QMenu* OpenReconcileMenu(const QWidget& form, QPushButton* button)
{
    // A keyboard-reason event at (5,5) inside the button, with the matching global position.
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(5, 5),
                          button->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(button, &key);
    auto* menu = form.findChild<QMenu*>(QStringLiteral("ReconcileMenu"));
    // qWaitFor keeps processing events until the menu is visible or the wait times out. The menu
    // is returned only if it was found and shown.
    return menu && QTest::qWaitFor([menu] { return menu->isVisible(); }) ? menu : nullptr;
}
