/*
 * Builds the application so that freed memory is kept for reuse, and turns any exception that
 * escapes an event handler into a critical message box instead of ending the program. A separate
 * helper installs Qt's own Polish translations when they can be loaded.
 */
#include "app/application.h"

#include <exception>

#include <QLibraryInfo>
#include <QTranslator>

#include "platform/memory_policy.h"
#include "ui/dialogs.h"

KestrixApplication::KestrixApplication(int& argc, char** argv) : QApplication(argc, argv) {
    kestrix::platform::KeepFreedMemoryForReuse();
}

bool KestrixApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        showUnhandledError(QString::fromUtf8(error.what()));
    } catch (...) {
        // A non-standard exception carries no text, so the box shows an empty message.
        showUnhandledError(QString());
    }
    // Reached only after a caught exception: the event counts as not handled.
    return false;
}

void KestrixApplication::showUnhandledError(const QString& message) {
    kestrix::ui::ShowMessage(errorOwner_, QMessageBox::Critical, QApplication::applicationName(), message);
}

void InstallPolishTranslation(QCoreApplication& app) {
    auto* translator = new QTranslator(&app);
    if (translator->load(QLocale(QLocale::Polish), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator);
    } else {
        // The translator is a child of the application, so a failed one is deleted now rather than
        // kept until the application ends.
        delete translator;
    }
}
