#pragma once
// VQPresentationRenderer: the movie player that plays and edits a presentation. On top of
// the plain player it installs the script extensions and the presentation's natives,
// defines the script classes themes use ("__VQMovieClip", "__VQActor", "__VQSound",
// "__VQMath", "__VQPresentationPoint"), makes every sprite instance an extended clip,
// answers the natives' questions to the presentation, and builds the stage from a theme
// movie: the root movie "__VQBaseMovie__" at level 0, the presentation clip
// "mPresentationMovieClip" in it, and the actors "VQA%d" in the presentation clip.

#include <cstdint>

#include "player/core/VQRenderer.h"
#include "presentation/natives/VQPresentationNatives.h"

class VQPresentation;
class VQPresentationMovieClip;
class VQRenderActionMovieClipEx;
class VQRenderDefinition;
class VQRenderDictionary;
class VQRenderSWFDef;

class VQPresentationRenderer : public VQRenderer, public VQPresentationNativesHost {
public:
    explicit VQPresentationRenderer(int64_t timeBase = 0);
    ~VQPresentationRenderer() override;

    // ---- the player's virtual operations ----
    // Every sprite instance becomes an extended clip; the first one named
    // "mPresentationMovieClip" is remembered as the presentation clip.
    VQPlayerMovieClip* CreateMovieClip(VQRenderActionButton* parent, const VQRenderPlaceObject& placement,
                                       VQRenderDictionary* dictionary) override;
    // loadMovie of a name the target clip's dictionary holds as an embedded movie plays
    // that movie without any file access; any other name takes the player's way, which
    // reaches only files below the theme's own folder.
    bool LoadMovieIntoClip(const VQString& url, VQPlayerMovieClip* clip) override;
    // While the attached presentation freezes time, the movie clock stands at the last tick.
    int64_t GetTime() override;
    // The host's clock in milliseconds, or the monotonic clock when the host gives none:
    // the time a show's clock restarts from.
    int64_t GetHostTime() const;
    // The symbol attached to the presentation clip above its content, named after the
    // symbol; null without a presentation clip. The dictionary is the presentation clip's.
    VQPlayerDisplayObject* InstantiateSymbol(VQRenderDictionary* dictionary, const VQString& linkageName) override;

    // ---- the stage ----
    // Makes the dictionary's root sprite (an empty one when it has none) the root movie at
    // level 0, at the frame rate (8.8; 0 plays unrated), and attaches the presentation
    // clip to it, emptied of what its first frame placed. The dictionary's source folder
    // (none when it has none) becomes the only folder scripts load movies from. With an
    // instance, only that instance leaves the levels (others stay); without one every
    // level goes. Level 0's movie, sounds, intervals and script state go in either case. With privateCopy the root sprite used is a copy of the
    // dictionary's (which replaces it there), so that a sprite the dictionary shares with
    // others keeps its frame rate. Answers the presentation clip, or null when the theme
    // prevented it.
    VQRenderActionMovieClipEx* OpenMovie(VQPlayerDisplayObject* instance, VQRenderDictionary* dictionary,
                                         int32_t frameRate, bool privateCopy);
    VQRenderActionMovieClipEx* OpenMovie(VQRenderDictionary* dictionary, int32_t frameRate) {
        return OpenMovie(nullptr, dictionary, frameRate, false);
    }
    // Builds the root movie and the presentation clip again from the presentation clip's
    // dictionary, with a fresh script state; unlike OpenMovie the presentation clip keeps
    // what its first frame placed. Without a presentation clip the player is cleared only.
    void Reload();
    // Empties the presentation clip (sounds, intervals and the text being edited go too),
    // lets other movies' init actions run again, settles and redraws the whole view.
    // Answers the view rectangle drawn; empty without a presentation clip.
    VQRect ResetStage();
    // Other movies than the presentation clip's run their init actions again when shown.
    void ForgetForeignInitActions();
    // The presentation clip while it is on the stage, else null (and forgotten).
    VQRenderActionMovieClipEx* GetPresentationClip() override;
    // The root movie (level 0) as an extended clip, or null.
    VQRenderActionMovieClipEx* GetRootMovie() const;
    // The highest depth of the presentation clip's list plus one (1 when empty or without
    // a presentation clip).
    int32_t NextActorDepth();

    // The clip plays the embedded movie (its definitions shared through a copy of its
    // dictionary); nothing when the movie has no dictionary or no root sprite.
    void LoadEmbeddedMovie(VQRenderSWFDef* movie, VQPlayerMovieClip* clip);

    // ---- actors ----
    // "attachMovie" called as a script method on the presentation clip (or the clip):
    // (symbol, name, depth) or (symbol, name, depth, init). Null when it fails.
    VQPlayerMovieClip* AttachToPresentationClip(const VQString& symbol, const VQString& name, int32_t depth,
                                                VQRenderActionObject* init);
    VQPlayerMovieClip* AttachToClip(VQPlayerMovieClip* clip, const VQString& symbol, const VQString& name,
                                    int32_t depth, VQRenderActionObject* init);
    // An actor "VQA<id>" of the symbol above the presentation clip's content, marked
    // ("VQActor" = true, "mUniqueInstanceID" = id); its theme function "VQAddActor" (add
    // set) or "VQPreview" is analysed with the preview argument; then the stage settles
    // and the actor is centred on the view point (the view's centre when null). Null when
    // the attach fails.
    VQPlayerMovieClip* CreateActorInstance(const VQString& symbol, int32_t actorId, const VQPoint* point,
                                           VQRenderActionObject* init, bool add, bool preview);
    // A still preview "VQA<depth>" of the symbol above the presentation clip's content,
    // marked "VQActor" = true; with the preview flag its theme function "VQPreview" is
    // analysed and the clip is centred on the view point. Null when the attach fails.
    VQPlayerMovieClip* CreateActorPreview(const VQString& symbol, const VQPoint* point, VQRenderActionObject* init,
                                          bool preview);
    // Tells the actor that its text is being edited: its script function
    // "VQNotifyBeginTextEditing" gets the text. Nothing for a null clip or no function.
    void NotifyBeginTextEditing(VQPlayerDisplayObject* clip, const VQString& text);
    // Tells every actor on the stage that a media asset is dragged over it: for each child
    // of the presentation clip, the outermost clip among it and its ancestors that has a
    // "VQActor" member gets "VQNotifyBeginDragMedia" with an undefined value.
    void NotifyBeginDragMedia();
    // Moves the clip so that the centre of its bounds (its origin while it shows nothing)
    // lies on the stage point under the view point (the view's centre when null), then
    // settles the stage.
    void CentreClip(VQPlayerDisplayObject* clip, const VQPoint* point);
    // The first movie clip of the levels, depth first, whose "mUniqueInstanceID" is the id.
    VQPlayerMovieClip* FindActorClip(int32_t actorId);
    // A dotted path whose first part is the root movie's instance name; the rest is
    // resolved below the root movie. Null otherwise.
    VQRenderActionMovieClipEx* FindClipByPath(const VQString& path, VQPlayerDisplayObject** extra = nullptr);

    // ---- placing definitions, symbols and movies (VQPresentationRendererPlacing.cpp) ----
    // The definition attached above the presentation clip's content (an embedded movie
    // goes to PlaceEmbeddedMovie). With fit, a clip larger than the stage is shrunk to fit
    // it (never enlarged) and centred on the view point (the view's centre when null).
    // Null without a presentation clip, for a definition the presentation clip's
    // dictionary does not hold under its id, or when the attach fails.
    VQPlayerDisplayObject* PlaceDefinition(VQRenderDefinition* definition, bool fit, const VQPoint* point);
    // The symbol of the presentation clip's dictionary attached by its linkage name at the
    // scales (percent), then fitted and centred as above; an embedded movie is shown with
    // ShowEmbeddedMovie and the scales are ignored. Null when the name is missing.
    VQPlayerDisplayObject* PlaceSymbol(const VQString& linkageName, const VQPoint* point, double xScale,
                                       double yScale);
    // An empty clip named after the movie above the presentation clip's content plays the
    // embedded movie; fit and centring as PlaceDefinition (no centring for bounds without
    // area).
    VQPlayerMovieClip* PlaceEmbeddedMovie(VQRenderSWFDef* movie, bool fit, const VQPoint* point);
    // Places the embedded movie, makes its frame rectangle the stage (kept when it has no
    // area) and draws.
    VQPlayerMovieClip* ShowEmbeddedMovie(VQRenderSWFDef* movie);
    // A specimen of the font on the stage: its name, notices and sample lines at several
    // sizes, in the background's inverse colour, as the clip "mFontDisplayMC" of the
    // presentation clip (depth 1). The definitions it is made of go into the font's
    // dictionary (an earlier specimen's are replaced). Null without a presentation clip
    // or for a definition that is no font.
    VQPlayerMovieClip* ShowFontPreview(VQRenderDefinition* font);
    // A click at the view point through this renderer's own mouse handling: move, down,
    // up; with clearFocus the keyboard focus goes afterwards.
    void SimulateMouseClick(const VQPoint& point, bool clearFocus, bool doubleClick = false);
    // Plays a sound definition once on the player's mixer; nothing for other definitions.
    void PlaySound(VQRenderDefinition* sound);

    // ---- the presentation ----
    // Attaches the presentation played or edited here (a reference is held), or detaches
    // it with null.
    void SetPresentation(VQPresentation* presentation);
    VQPresentation* GetPresentation() const { return m_presentation; }

    // ---- events and the natives' hand-offs (VQPresentationRendererEvents.cpp) ----
    // The attached presentation sees keys first; a key it takes never reaches the player.
    bool OnKey(uint16_t keyCode, uint16_t charCode, int event, VQRect* outRect) override;
    // While a show runs the presentation sees mouse events first (never a replayed one);
    // one it takes never reaches the player and answers the arrow cursor.
    int OnMouse(const VQPoint& point, int event, bool buttonDown, bool doubleClick, VQRect* outRect) override;
    // A tick at a time other than 0 first runs the presentation's update and the pending
    // calls; a tick at time 0 (settling the stage) never advances the show.
    VQRect Tick(int64_t time, bool render) override;
    // Each hands the native's call to the attached presentation; nothing without one.
    void OnAddActorInterval(VQRenderActionMovieClipEx* clip, const VQRenderActionObject& arguments,
                            const VQRenderActionObject& preview) override;
    void OnActorConstructed(VQRenderActionMovieClipEx* clip) override;
    void OnSequenceCallback(VQRenderActionObject* clip, const VQRenderActionObject& info) override;
    // With a presentation: while a show runs or the chain's previews are drawn; without
    // one, the playing flag.
    bool IsPlayingPresentation() const override;
    // While a show runs, its next mouse-up is swallowed.
    void IgnoreNextMouseClick() override;
    // The attached presentation's text handles, or null.
    const VQActionTextHandleTable* GetTextHandles() const override;
    void SetPlaying(bool playing) { m_playing = playing; }

private:
    // Places the dictionary's root sprite at level 0 (the frame rate given to it), shows
    // its first frame and attaches the presentation clip; the root movie, or null.
    VQPlayerMovieClip* BuildStage(VQRenderDictionary* dictionary, int32_t frameRate);
    // Shrinks a new clip to the stage when it is larger, then centres it on the view point
    // unless its bounds have no area.
    void FitAndCentre(VQPlayerDisplayObject* clip, const VQPoint* point);

    // Held while it is the presentation clip; dropped when it leaves the stage.
    VQRenderActionObject m_presentationClip;
    VQPresentation* m_presentation = nullptr;  // counted
    bool m_playing = false;
};
