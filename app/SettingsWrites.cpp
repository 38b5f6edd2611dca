#include "SettingsWrites.h"

#include <QCoreApplication>
#include <QSettings>
#include <QThreadPool>

namespace {
// One thread, so the writes land in the order they were asked for. Whatever is still to be
// written is written before the application object goes, in every program that writes.
struct WriterPool : QThreadPool {
    WriterPool() {
        setMaxThreadCount(1);
        qAddPostRoutine(SettingsWrites::wait);
    }
};
Q_GLOBAL_STATIC(WriterPool, writer)

template <typename Change> void write(Change change) {
    // The settings' file is the application's, named where the write is asked for.
    writer()->start([organization = QCoreApplication::organizationName(),
                     application = QCoreApplication::applicationName(), change] {
        QSettings settings(organization, application);
        change(settings);
    });
}
} // namespace

void SettingsWrites::setValue(const QString& key, const QVariant& value) {
    write([key, value](QSettings& settings) { settings.setValue(key, value); });
}

void SettingsWrites::remove(const QString& key) {
    write([key](QSettings& settings) { settings.remove(key); });
}

void SettingsWrites::wait() {
    writer()->waitForDone();
}
