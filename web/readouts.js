// The read-outs of the shown picture: its figures, and its console lines
// marked in the transcript.
'use strict';

function draw_figures(k) {
  const f = store.facts[k], line = line_of(k);
  const field = (name) => { const m = new RegExp('(?:^| )' + name + '=(\\S+)').exec(line); return m ? m[1] : '?'; };
  if (!f || !line) { $('figures').textContent = ''; return; }
  const names = ['sl1', 'sl2', 'px1', 'py1', 'pa1', 'px2', 'py2', 'pa2'].filter((n) => line.includes(n + '='));
  $('figures').textContent = `dp=${f.dp.toFixed(6)}  ` + names.map((n) => `${n}=${field(n)}`).join('  ');
}

let marked_lines = [];
function mark_lines(k) {
  for (const span of marked_lines) span.classList.remove('marked');
  marked_lines = [];
  const spans = $('transcript').children;
  let first = null;
  for (let i = 0; i < store.lines.length && store.lines[i] !== ''; i++)
    if (store.line_picture[i] === k && spans[i]) {
      spans[i].classList.add('marked');
      marked_lines.push(spans[i]);
      first = first || spans[i];
    }
  if (first && !view.follow) {
    const pane = $('transcript');
    const top = first.offsetTop - pane.offsetTop;
    if (top < pane.scrollTop || top > pane.scrollTop + pane.clientHeight - 20)
      pane.scrollTop = top - pane.clientHeight / 2;
  }
}
