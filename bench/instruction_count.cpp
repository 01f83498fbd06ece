// Counts the instructions a program runs, exactly and the same every run:
// a plugin for qemu-user (qemu-x86_64 -plugin THIS.so PROGRAM), which
// prints "instructions N" on standard error when the program ends. Each
// translated block adds its instruction count to one counter whenever it
// runs (the programs count on one thread; the window's is not started
// without a display). Used by tools/bench --report.
//
// qemu's plugin interface is plain C; the few calls used are declared here
// as qemu 7.2 (Debian 12) exports them, at its interface version 1.
#include <cstddef>
#include <cstdint>
#include <cstdio>

extern "C" {
typedef uint64_t plugin_id;
struct qemu_plugin_tb;
struct qemu_info_t;
enum inline_operation { inline_add_u64 };
void qemu_plugin_register_vcpu_tb_trans_cb(plugin_id, void (*)(plugin_id, qemu_plugin_tb*));
size_t qemu_plugin_tb_n_insns(const qemu_plugin_tb*);
void qemu_plugin_register_vcpu_tb_exec_inline(qemu_plugin_tb*, inline_operation, void*, uint64_t);
void qemu_plugin_register_atexit_cb(plugin_id, void (*)(plugin_id, void*), void*);

__attribute__((visibility("default"))) int qemu_plugin_version = 1;
__attribute__((visibility("default"))) int qemu_plugin_install(plugin_id, const qemu_info_t*, int,
                                                               char**);
}

namespace {

uint64_t instructions = 0;

void translated(plugin_id, qemu_plugin_tb* block) {
    qemu_plugin_register_vcpu_tb_exec_inline(block, inline_add_u64, &instructions,
                                             qemu_plugin_tb_n_insns(block));
}

void ended(plugin_id, void*) {
    std::fprintf(stderr, "instructions %llu\n", (unsigned long long)instructions);
}

}  // namespace

int qemu_plugin_install(plugin_id id, const qemu_info_t*, int, char**) {
    qemu_plugin_register_vcpu_tb_trans_cb(id, translated);
    qemu_plugin_register_atexit_cb(id, ended, nullptr);
    return 0;
}
