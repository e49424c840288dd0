// One formatted run of a text an action sets; the scene code fills its members.
dynamic class __VQTextFormat {
    function __VQTextFormat() {
    }
}
