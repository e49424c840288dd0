#include "platform/toolkit/VQToolkitMotion_p.h"

#include <gtk/gtk.h>

namespace {

// Runs as each widget gets its window: the window asks for every move.
gboolean TakeEveryMoveOnRealize(GSignalInvocationHint*, guint count, const GValue* values, gpointer) {
    if (count >= 1)
        if (auto* widget = static_cast<GtkWidget*>(g_value_get_object(&values[0]));
            widget && gtk_widget_get_has_window(widget))
            if (GdkWindow* window = gtk_widget_get_window(widget))
                gdk_window_set_events(window,
                                      GdkEventMask(gdk_window_get_events(window) & ~GDK_POINTER_MOTION_HINT_MASK));
    return TRUE;  // stays installed
}

// Runs before the handlers of each motion: a hint (under a grab that asks for hints) is
// answered, so that the next move comes too.
gboolean AnswerMotionHint(GSignalInvocationHint*, guint count, const GValue* values, gpointer) {
    if (count >= 2)
        if (auto* event = static_cast<GdkEvent*>(g_value_get_boxed(&values[1]));
            event && event->type == GDK_MOTION_NOTIFY)
            gdk_event_request_motions(&event->motion);
    return TRUE;
}

}  // namespace

void VQToolkitTakeEveryMotion() {
    static bool installed = false;
    if (installed) return;
    // The widget class holds the signals once it is made.
    g_type_class_unref(g_type_class_ref(GTK_TYPE_WIDGET));
    const guint realize = g_signal_lookup("realize", GTK_TYPE_WIDGET);
    const guint motion = g_signal_lookup("motion-notify-event", GTK_TYPE_WIDGET);
    if (realize == 0 || motion == 0) return;
    g_signal_add_emission_hook(realize, 0, TakeEveryMoveOnRealize, nullptr, nullptr);
    g_signal_add_emission_hook(motion, 0, AnswerMotionHint, nullptr, nullptr);
    installed = true;
}
