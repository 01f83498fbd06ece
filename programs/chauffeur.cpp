// chauffeur: the coordinate pattern search, paced so that it can be watched.
#include "programs/settings.h"

int main() { return program_main(chauffeur_program); }
