// One action of a published scene; the scene code fills its members.
dynamic class __VQPresentationPointAction {
    function __VQPresentationPointAction() {
    }
}
