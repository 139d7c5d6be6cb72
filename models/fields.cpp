// Start-up registration of the field functions.
//
// Nothing names this object, so a program linked against the static library
// would drop it and with it the registration: every program is linked with
// --undefined=lbm_field_functions_anchor to pull it in.
#include "models/fields.h"

#include <cassert>

extern "C" {
int lbm_field_functions_anchor = 0;
}

namespace {

unsigned register_field(const char* name, const char* latex_name) {
    return GiNaC::function::register_new(GiNaC::function_options(name, 4).latex_name(latex_name));
}

} // namespace

// Static initialisation runs in definition order within this file, after
// GiNaC's own initialiser (included above): the registration order is the
// order of this table.
unsigned frho_SERIAL::serial = register_field("frho", "\\rho");
unsigned fu_SERIAL::serial = register_field("fu", "\\ou");
unsigned fv_SERIAL::serial = register_field("fv", "\\ov");
unsigned fw_SERIAL::serial = register_field("fw", "\\ow");
unsigned fmu0_SERIAL::serial = register_field("fmu0", "\\mmA");
unsigned fmu1_SERIAL::serial = register_field("fmu1", "\\mmB");
unsigned fmu2_SERIAL::serial = register_field("fmu2", "\\mmC");
unsigned fmu3_SERIAL::serial = register_field("fmu3", "\\mmD");
unsigned fmu4_SERIAL::serial = register_field("fmu4", "\\mmE");
unsigned fmu5_SERIAL::serial = register_field("fmu5", "\\mmF");
unsigned fmu6_SERIAL::serial = register_field("fmu6", "\\mmG");
unsigned fmu7_SERIAL::serial = register_field("fmu7", "\\mmH");
unsigned fmu8_SERIAL::serial = register_field("fmu8", "\\mmI");
unsigned fmu9_SERIAL::serial = register_field("fmu9", "\\mmJ");
unsigned fmu10_SERIAL::serial = register_field("fmu10", "\\mmK");
unsigned fmu11_SERIAL::serial = register_field("fmu11", "\\mmL");
unsigned fmu12_SERIAL::serial = register_field("fmu12", "\\mmM");
unsigned fmu13_SERIAL::serial = register_field("fmu13", "\\mmN");
unsigned fmu14_SERIAL::serial = register_field("fmu14", "\\mmO");
unsigned fmu15_SERIAL::serial = register_field("fmu15", "\\mmP");
unsigned fmu16_SERIAL::serial = register_field("fmu16", "\\mmQ");
unsigned fmu17_SERIAL::serial = register_field("fmu17", "\\mmR");
unsigned fmu18_SERIAL::serial = register_field("fmu18", "\\mmS");
unsigned fmu19_SERIAL::serial = register_field("fmu19", "\\mmT");
unsigned fmu20_SERIAL::serial = register_field("fmu20", "\\mmU");
unsigned fmu21_SERIAL::serial = register_field("fmu21", "\\mmV");
unsigned fmu22_SERIAL::serial = register_field("fmu22", "\\mmW");
unsigned fmu23_SERIAL::serial = register_field("fmu23", "\\mmX");
unsigned fmu24_SERIAL::serial = register_field("fmu24", "\\mmY");
unsigned fmu25_SERIAL::serial = register_field("fmu25", "\\mmZ");
unsigned fmu26_SERIAL::serial = register_field("fmu26", "\\mmAA");

unsigned moment_field_serial(int k) {
    // Read at call time, after the registration above has filled them.
    const unsigned* const serials[moment_field_count] = {
        &fmu0_SERIAL::serial,  &fmu1_SERIAL::serial,  &fmu2_SERIAL::serial,  &fmu3_SERIAL::serial,
        &fmu4_SERIAL::serial,  &fmu5_SERIAL::serial,  &fmu6_SERIAL::serial,  &fmu7_SERIAL::serial,
        &fmu8_SERIAL::serial,  &fmu9_SERIAL::serial,  &fmu10_SERIAL::serial, &fmu11_SERIAL::serial,
        &fmu12_SERIAL::serial, &fmu13_SERIAL::serial, &fmu14_SERIAL::serial, &fmu15_SERIAL::serial,
        &fmu16_SERIAL::serial, &fmu17_SERIAL::serial, &fmu18_SERIAL::serial, &fmu19_SERIAL::serial,
        &fmu20_SERIAL::serial, &fmu21_SERIAL::serial, &fmu22_SERIAL::serial, &fmu23_SERIAL::serial,
        &fmu24_SERIAL::serial, &fmu25_SERIAL::serial, &fmu26_SERIAL::serial,
    };
    assert(k >= 0 && k < moment_field_count);
    return *serials[k];
}
