#ifndef KW_ENGINES_H
#define KW_ENGINES_H
// The CRC and the hex text each have a fast engine, chosen at run time where
// the processor has what it needs, and a portable one for every other
// processor. Tests ask which one runs, and make the portable ones run anywhere.
namespace kw {

enum class Engine { kPortable, kClmul, kPmull, kSse2, kNeon };

// Which one runs is kw::crc::chosen_engine() (crc16.h) and kw::hex_engine()
// (hex_text.h); this is its name, for messages.
const char *engine_name(Engine engine);

// Test seam: true makes the CRC and the hex text take their portable engines,
// as on a processor without the extensions; false gives the processor's choice back.
void set_portable_engines(bool portable);
bool portable_engines();

}  // namespace kw

#endif
