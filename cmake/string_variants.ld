/* Linked into every program of a release build (zarn_program).
   The C library's string and memory functions come in a variant for each
   kind of processor, and a static program holds them all, each beside its
   own function's code. The kernel maps a program's code in blocks around
   each page a process touches, so the variants no process ever runs stayed
   resident with their neighbours. Gathered by kind, the code of the kinds
   this processor does not run is never touched. */
SECTIONS
{
  .text.variants.rtm : { *(.text.avx.rtm .text.avx.rtm.* .text.evex.rtm .text.evex.rtm.*) }
  .text.variants.avx : { *(.text.avx .text.avx.*) }
  .text.variants.evex : { *(.text.evex .text.evex.* .text.evex512 .text.evex512.* .text.avx512 .text.avx512.*) }
  .text.variants.sse : { *(.text.sse4.2 .text.sse4.1 .text.ssse3 .text.atom .text.compat) }
}
INSERT AFTER .text;
