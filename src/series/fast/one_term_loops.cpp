// The fast loops one term at a time with the error of the power's product
// from Dekker's splitting: any processor.
// In context: doc/fast-loops.md, "The table of forms".
#include "series/fast/fast_loops.h"

#include "series/fast/one_term_loops.h"

namespace lnseries::fast {

constinit const LoopForm split::loops = one_term_form<SplitProduct>("split", without_binary64);

} // namespace lnseries::fast
