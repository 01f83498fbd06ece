// The settings a run takes, by their names in the address and on the
// command line (pursuit run --NAME VALUE), shared by the page, its settings
// panel and the worker that runs a program.
'use strict';
const setting_names = ['rho', 'start', 'tmax', 'dpmin', 'nmax', 'pursuer', 'evader', 'v1', 'v2',
                       'turn'];
