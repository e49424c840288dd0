// An actor that announces itself and does nothing else.
class BareActor extends __VQActor {
    function BareActor() {
        super();
    }
}
