// The unit beside which the headers of Precompiled.h are precompiled.
