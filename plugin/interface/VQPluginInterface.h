/* The plug-in's interface with its host, in C so that any host can use it.
 *
 * The host loads the library and calls its one export, MM_InitWrapper, with a table of
 * pointer-sized slots (8 bytes each on 64-bit Linux). The plug-in copies up to 18 slots
 * and registers its functions through slot 1; the host's scripts then call them by
 * name. Values cross as 32-bit words in the host's encoding; text is UTF-16 (native
 * byte order) with a NUL after it. A null slot is never called: the conversion it would
 * make is skipped.
 */
#ifndef VQ_PLUGIN_INTERFACE_H
#define VQ_PLUGIN_INTERFACE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef uint32_t VQHostValue;
typedef uint16_t VQHostChar;

/* Values the plug-in writes directly; the integer n is 2n + 1. */
#define VQ_HOST_FALSE ((VQHostValue)6)
#define VQ_HOST_TRUE ((VQHostValue)14)
#define VQ_HOST_INTEGER(n) ((VQHostValue)((uint32_t)(n)*2u + 1u))

/* A registered function: 1 when it ran (the result holds what the script receives,
 * or what the host put there when it was not written), 0 to report failure. */
typedef int32_t (*VQHostFunction)(void* context, VQHostValue self, int32_t argumentCount, VQHostValue* arguments,
                                  VQHostValue* result);

/* Slot 1: (slot 0, name, function, registered argument count). */
typedef int32_t (*VQHostDefineFunction)(void* library, const VQHostChar* name, VQHostFunction function,
                                        uint32_t argumentCount);
/* Slot 2: the value's text (NUL-terminated) and its length in UTF-16 units. */
typedef const VQHostChar* (*VQHostValueToString)(void* context, VQHostValue value, uint32_t* length);
/* Slot 3: the value's bytes and their count. */
typedef const void* (*VQHostValueToBytes)(void* context, VQHostValue value, uint32_t* length);
/* Slots 4 and 6: 1 when the value converted. */
typedef int32_t (*VQHostValueToInteger)(void* context, VQHostValue value, int32_t* out);
typedef int32_t (*VQHostValueToBoolean)(void* context, VQHostValue value, int32_t* out);
/* Slots 8 and 9: a new string or byte-string value. */
typedef int32_t (*VQHostStringToValue)(void* context, const VQHostChar* text, uint32_t length, VQHostValue* out);
typedef int32_t (*VQHostBytesToValue)(void* context, const void* bytes, uint32_t length, VQHostValue* out);

/* Slot positions. */
#define VQ_HOST_SLOT_LIBRARY 0
#define VQ_HOST_SLOT_DEFINE 1
#define VQ_HOST_SLOT_TO_STRING 2
#define VQ_HOST_SLOT_TO_BYTES 3
#define VQ_HOST_SLOT_TO_INTEGER 4
#define VQ_HOST_SLOT_TO_BOOLEAN 6
#define VQ_HOST_SLOT_FROM_STRING 8
#define VQ_HOST_SLOT_FROM_BYTES 9
#define VQ_HOST_SLOT_COUNT 18


/* One slot of the host's table. Slot 0 holds a data pointer, the others functions. */
typedef void* VQHostSlot;

/* The export: table of tableSize bytes. */
void MM_InitWrapper(const VQHostSlot* table, uint32_t tableSize);
typedef void (*VQInitWrapperFunction)(const VQHostSlot* table, uint32_t tableSize);

#ifdef __cplusplus
}
#endif

#endif
