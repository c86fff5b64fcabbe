#pragma once

#include "fitter/fdrgn/export.h"

class FITCC_ENV;
class FSAC_FF_REGISTER_PACKER_OP;

/// Packs registers into I/O cells and memory before placement. Both entries are true when packing is switched off.
class FDRGN_EXPORT FDRGN_REGISTER_PACKER {
public:
    /// First what the user's locations ask for, then what else pays.
    static bool do_packing(FITCC_ENV* env);
    /// Every register that a memory slice can take. It reads its settings once in a process.
    static bool do_packing_with_u2b2(FITCC_ENV* env);

private:
    static bool check_for_user_locked_ffs(const FITCC_ENV* env);
    static bool do_user_register_packing(FITCC_ENV* env, FSAC_FF_REGISTER_PACKER_OP& packer);
    static bool do_opportunistic_register_packing(FSAC_FF_REGISTER_PACKER_OP& packer);
};
