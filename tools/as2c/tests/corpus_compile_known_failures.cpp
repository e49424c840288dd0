/*
 * Supplies the corpus test with the folders whose compiled source is expected not to trace like
 * the corpus's own movie, each with the reason. The test asks for the map in each of its parts and
 * looks up every folder it has played. A folder that differs without being in the map fails the
 * test, and so does one in the map that now traces the same, so an entry has to be removed once
 * its difference is gone. Only the keys decide this; the reasons are for the reader. Folders that
 * do not compile, or have no single main script, count as differing too.
 */
#include "tests/corpus_compile_known_failures.h"

// Grouped by the reason's first words: "timeline or library" (the source relies on what
// the authoring tool placed on the stage or put in the library, which a compiled script
// alone does not have), "another tool's source" (the source uses what only the tool that
// built the corpus movie accepts; as2c refuses it with a message), "compiler difference",
// "engine" (the two encodings meet a difference of the stand-in engine) and "the corpus
// movie" (its trace cannot be reproduced from its source).
const std::map<std::string, std::string>& VQAs2CorpusKnownDifferences() {
    // The map is built on the first call and kept for later ones. A key is the folder's path below
    // the corpus root, written with forward slashes on any platform: a movie at avm1/date/test.swf
    // is looked up as 'avm1/date'. It must match exactly, letter case included. The map sorts by
    // key, so the order of the rows here serves only the grouping. Each folder should appear once:
    // if a key were repeated, the map would keep only one of its reasons, with no error.
    static const std::map<std::string, std::string> differences = {
        // Timeline or library.
        {"avm1/button_keypress_vs_tab", "timeline or library: buttons and text fields placed on the stage"},
        {"avm1/clip_constructors", "timeline or library: classes linked to library symbols (no script names them)"},
        {"avm1/clip_event_propagation_order", "timeline or library: classes linked to library symbols of test.xml"},
        {"avm1/clone_sprite_edittext", "timeline or library: the text field placed on the stage"},
        {"avm1/clone_sprite_types", "timeline or library: buttons, texts, shapes and clips placed on the stage"},
        {"avm1/edittext_autosize_setter", "timeline or library: the text field placed on the stage"},
        {"avm1/edittext_html_condensewhite_swf8", "timeline or library: the text field placed on the stage"},
        {"avm1/edittext_html_swf8", "timeline or library: the text fields placed on the stage"},
        {"avm1/edittext_tag_indent", "timeline or library: the text fields placed on the stage"},
        {"avm1/extends_chain", "timeline or library: classes linked to library symbols (no script names them)"},
        {"avm1/extends_native_type", "timeline or library: a class without a main script; the movie's frame script is not in the folder"},
        {"avm1/focusrect_property_swf7", "timeline or library: the clip, button and text field placed on the stage"},
        {"avm1/frame_size_translated_negative", "timeline or library: the shapes placed on the stage"},
        {"avm1/geturl_target_normalize", "timeline or library: a class linked to a library symbol of test.xml"},
        {"avm1/global_swf6_7_8", "timeline or library: the movies child6.swf and child7.swf built from their own classes"},
        {"avm1/instanceof_coercions", "timeline or library: the function of shim.swf, which its compiler merged into the movie"},
        {"avm1/issue_2084", "timeline or library: classes linked to library symbols of test.xml"},
        {"avm1/loadmovie_registerclass", "timeline or library: classes linked to symbols of the loaded target.swf"},
        {"avm1/loadmovienum_cross_version_prototype", "timeline or library: two main classes, one for the loaded target.swf"},
        {"avm1/mcl_loadclip_properties", "timeline or library: two frame scripts, one for the loaded child.swf"},
        {"avm1/movieclip_blend_mode_property", "timeline or library: clips of assets.swf, which its compiler merged into the movie"},
        {"avm1/movieclip_gettextsnapshot", "timeline or library: the second frame's script and the static text on the stage"},
        {"avm1/movieclip_init_object", "timeline or library: a class linked to a library symbol (no script names it)"},
        {"avm1/native_objects_swf6", "timeline or library: the button, text and clip placed on the stage"},
        {"avm1/native_objects_swf8", "timeline or library: the button, text and clip placed on the stage"},
        {"avm1/netconnection_send_remote", "timeline or library: a class without a main script; the movie's frame script is not in the folder"},
        {"avm1/register_and_init_order", "timeline or library: a class linked to a library symbol (no script names it)"},
        {"avm1/selection_handlers", "timeline or library: the button and text field placed on the stage"},
        {"avm1/set_target_2_swf5", "timeline or library: the clips placed on the stage and the scripts of later frames"},
        {"avm1/stylesheet", "timeline or library: a class without a main script; the movie's frame script is not in the folder"},
        {"avm1/tab_ordering_automatic_basic", "timeline or library: the clips and text fields placed on the stage"},
        {"avm1/tab_ordering_children", "timeline or library: the clips and text fields placed on the stage"},
        {"avm1/tab_ordering_events", "timeline or library: the clips and text fields placed on the stage"},
        {"avm1/tab_ordering_movieclip_enabled_default", "timeline or library: the clips placed on the stage"},
        {"avm1/tab_ordering_reverse", "timeline or library: the text fields placed on the stage"},
        {"avm1/xmlnode_proto", "timeline or library: a class without a main script; the movie's frame script is not in the folder"},
        {"avm1/bitmap_data_copypixels", "timeline or library: a class without main(); the movie runs it from a timeline script not in the folder"},
        // Another tool's source: as2c refuses these with a message naming what it does not take.
        {"avm1/add_swf5", "another tool's source: inline action blocks (@PCode)"},
        {"avm1/try_catch_stack", "another tool's source: inline action blocks (@PCode)"},
        {"avm1/bitmap_data_pixeldissolve", "another tool's source: imports flash.utils.Timer, a class of ActionScript 3"},
        {"avm1/bitmap_data_pixeldissolve_image", "another tool's source: imports flash.display.Bitmap, a class of ActionScript 3"},
        {"avm1/focus_mouse_focusable", "another tool's source: the type int of ActionScript 3"},
        {"avm1/define_local_with_paths", "another tool's source: a function and variables named by paths (function /:f1, var _root.v)"},
        {"avm1/prototype_delete", "another tool's source: classes defined in a frame script"},
        // Compiler difference.
        {"avm1/asnew", "compiler difference: its compiler scopes a local from its declaration on, so 'var Test = Test' reads the class; here a local is the function's from its start (as ECMAScript has it), so it reads the undefined local"},
        // Engine.
        {"avm1/as2_super_via_manual_prototype", "engine: super in a constructor whose prototype was replaced: the corpus movie reads super by name (DefineFunction), the compiled one preloads it (DefineFunction2), and the stand-in engine gives the two different objects"},
        // The corpus movie.
        {"avm1/date", "the corpus movie: it traces the current time, which differs between the two runs"},
        {"avm1/file_reference_browse_cancel", "the corpus movie: it was compiled from another version of the source (its traces are not the source's)"},
        {"swf/swf_length_zero", "the corpus movie: a malformed file by design (a header length of 0), which the player does not read"},
    };
    // The reference stays valid until the program ends, because the map is static; the test holds
    // on to it while it plays all the folders of a part. It then asks only whether a name is
    // present. With 'avm1/date' listed, differing traces pass silently and equal ones are reported
    // as 'same now'; without the entry, differing traces are reported as 'not listed'. When adding
    // a row, begin the reason with the words of its group, so that the list can still be read and
    // searched by cause.
    return differences;
}
