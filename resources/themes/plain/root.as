// The theme's root timeline. The show runs in the presentation player, which drives it
// through the theme's symbols; publishing replaces the presentation definition class,
// which the theme keeps in its movie by naming it here.
stop();
var presentationDefinition:Function = __VQPresentationDefinition;
