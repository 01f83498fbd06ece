// The address: what the page shows, kept in the address bar as it changes.
'use strict';

// The address of what the page shows: the run's settings as the address
// already holds them, the picture shown (once the run has ended, or the user
// chose one) and the views switched on.
function address_now() {
  const here = new URLSearchParams(location.search);
  if (store.exited || !view.follow) here.set('picture', String(shown_index() + 1));
  else here.delete('picture');
  for (const [name, box] of [['overlay', 'show-overlay'], ['world', 'show-world']])
    if ($(box).checked) here.set(name, '1'); else here.delete(name);
  return '?' + here.toString();
}

let address_timer = 0;
function keep_address() {
  if (address_timer || view.failed || view.pending) return;
  address_timer = setTimeout(() => {
    address_timer = 0;
    if (view.failed || view.pending || count() === 0) return;
    const next = address_now();
    if (next !== location.search) history.replaceState(null, '', next);
  }, 250);
}
