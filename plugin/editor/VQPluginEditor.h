#pragma once
// VQPluginEditor: the modal theme editor behind VQEditActor. Nothing of it runs when the
// library loads: the first editing run starts the toolkit on the calling thread, the
// engine (built-in movies, the Studio's resources and strings, the time zone) and the
// font-list worker; later runs ask the worker to list the fonts again. Each run makes
// the editor frame, runs it modally and closes it. When the library unloads, the worker
// is stopped with a bounded wait.

#include <memory>

#include "plugin/host/VQActorEditorSeam.h"

class VQEngineSession;
class VQFontListThread;

class VQPluginEditor : public VQActorEditorSeam {
public:
    // The process's editor (made on first use, never at load).
    static VQPluginEditor& Get();
    // Stops the font worker (bounded wait) when the editor was ever made.
    static void Shutdown();

    Outcome RunEditor(PluginActorRecord& record) override;
    // No host window is known on this platform: there is nothing to give back.
    void ReturnToHost() override {}

private:
    VQPluginEditor() = default;
    bool Start();

    bool m_started = false;
    bool m_startFailed = false;
    std::unique_ptr<VQEngineSession> m_engine;
    std::unique_ptr<VQFontListThread> m_fonts;
};
