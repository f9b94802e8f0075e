// SPDX-FileCopyrightText: The korvant developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QAccessible>
#include <QGuiApplication>
#include <QPointer>
#include <QVariant>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>
#include <private/qguiapplication_p.h>

#include <vector>

// Plays an accessibility client on the offscreen platform, which has no screen reader to
// switch Qt's accessibility on: while it lives, Qt counts as watched and every event it
// would send to the client is recorded here instead. One at a time.
class AccessibilityProbe {
public:
    struct Event {
        QAccessible::Event Type;
        QPointer<QObject> Object;
        QVariant Value;               // of a value change
        QAccessible::State Changed;   // of a state change
    };

    AccessibilityProbe()
    {
        Recorded().clear();
        FSaved = QAccessible::installUpdateHandler(&Record);
        Platform()->setActive(true);
    }
    ~AccessibilityProbe()
    {
        Platform()->setActive(false);
        QAccessible::installUpdateHandler(FSaved);
    }
    AccessibilityProbe(const AccessibilityProbe&) = delete;
    AccessibilityProbe& operator=(const AccessibilityProbe&) = delete;

    const std::vector<Event>& Events() const { return Recorded(); }
    void Clear() { Recorded().clear(); }

    // The recorded events of Type about Object.
    std::vector<Event> EventsOf(const QObject* Object, QAccessible::Event Type) const
    {
        std::vector<Event> found;
        for (const Event& e : Recorded())
            if (e.Type == Type && e.Object == Object)
                found.push_back(e);
        return found;
    }

private:
    static QPlatformAccessibility* Platform() { return QGuiApplicationPrivate::platformIntegration()->accessibility(); }

    // Qt's handler is a plain function, so the record lives beside it.
    static std::vector<Event>& Recorded()
    {
        static std::vector<Event> events;
        return events;
    }

    static void Record(QAccessibleEvent* E)
    {
        Event e{E->type(), E->object(), {}, {}};
        if (E->type() == QAccessible::ValueChanged)
            e.Value = static_cast<QAccessibleValueChangeEvent*>(E)->value();
        if (E->type() == QAccessible::StateChanged)
            e.Changed = static_cast<QAccessibleStateChangeEvent*>(E)->changedStates();
        Recorded().push_back(e);
    }

    QAccessible::UpdateHandler FSaved = nullptr;
};
