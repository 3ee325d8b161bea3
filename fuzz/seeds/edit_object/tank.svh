0<bgno> ========== BEGIN OBJECT ==========
	<bgno> ========== BEGIN OBJECT ==========
		<mmgr> ---- model manager info ----
		<bgno> ========== BEGIN OBJECT ==========
			<simu> ---- sim model ----
			comp
			<modl> ---- model entry ----
			comp
			box.bin
		<endo> ========== END OBJECT ==========
		<shdw> ---- shadow info ----
		<bgno> ========== BEGIN OBJECT ==========
			<modl> ---- model manager for shadow ----
			<bgno> ========== BEGIN OBJECT ==========
				<simu> ---- sim model ----
				comp
				<modl> ---- model entry ----
				comp
				shadow.bin
			<endo> ========== END OBJECT ==========
		<endo> ========== END OBJECT ==========
		<emas> ---- empty mass ----
		0.
		<mine> ---- momentOfInertia ----
		0.000000,0.000000,0.000000
		<pine> ---- productOfInertia ----
		0.000000,0.000000,0.000000
		<dcen> ---- design center of gravity ----
		0.000000,0.000000,0.000000
		<rcen> ---- relative center of gravity ----
		0.000000,0.000000,0.000000
	<endo> ========== END OBJECT ==========
<endo> ========== END OBJECT ==========
