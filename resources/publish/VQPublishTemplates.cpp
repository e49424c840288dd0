/*
 * Returns the module's first entry by position, so the player movie must stay first.
 */
#include "resources/publish/VQPublishTemplates.h"

const VQResourceData* VQPublishTemplates::FindPlayerMovie() { return &GetModule()->resources[0]; }
